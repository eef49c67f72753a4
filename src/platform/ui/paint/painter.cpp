#include "platform/ui/paint/painter.hpp"

#include "platform/ui/paint/painter_fills.hpp"
#include "platform/ui/paint/painter_glyphs.hpp"
#include "platform/ui/paint/painter_images.hpp"
#include "platform/ui/paint/png_encoding.hpp"
#include "platform/ui/paint/row_deflater.hpp"
#include "platform/ui/paint/svg_ids.hpp"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORIA_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORIA_LSAN 1
#endif
#endif
#ifdef VELMORIA_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace ui {

using detail::addPath;
using detail::DeflateScratch;
using detail::deflateScratch;
using detail::drawGlyphs;
using detail::drawImage;
using detail::fillGradientByPixels;
using detail::fillsByPixels;
using detail::filterRow;
using detail::pngFile;
using detail::setSource;
using detail::setStroke;
using detail::setupContext;

namespace {

// A closed path of four straight sides along the axes.
bool isUprightRectangle(const Path& path) {
    const std::vector<PathElement>& e = path.elements();
    if (e.size() < 5 || e.size() > 6 || e[0].kind != PathElement::Kind::move ||
        e.back().kind != PathElement::Kind::close)
        return false;
    Point previous = e[0].points[0];
    for (std::size_t i = 1; i + 1 < e.size(); ++i) {
        if (e[i].kind != PathElement::Kind::line) return false;
        const Point p = e[i].points[0];
        if (p.x != previous.x && p.y != previous.y) return false;
        previous = p;
    }
    // The side that closes it, or a fourth line that only returns to the start.
    const Point start = e[0].points[0];
    return e.size() == 6 ? previous == start : previous.x == start.x || previous.y == start.y;
}

// A group's pixels. Not zeroed when made: cairo clears the group's extents, and the room past them that a
// bigger group may use later is never touched until then.
class GroupBuffer {
  public:
    GroupBuffer() = default;
    explicit GroupBuffer(std::size_t words) : words_(new std::uint32_t[words]), size_(words) {}
    std::uint32_t* data() const { return words_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

  private:
    std::unique_ptr<std::uint32_t[]> words_{};
    std::size_t size_ = 0;
};

// Pixels for groups, kept from image to image: cairo gives each group fresh memory, and faulting it in (and
// the TLB shootdowns when it is given back) cost a quarter of a batch's drawing. One pool for every thread
// holds only as many as were drawn into at once, where a pool a thread would hold each thread's largest.
class GroupBufferPool {
  public:
    // The smallest free buffer that holds `words`, else a new one in place of the largest.
    GroupBuffer take(std::size_t words) {
        GroupBuffer out;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto best = free_.end();
            for (auto it = free_.begin(); it != free_.end(); ++it) {
                if (best == free_.end())
                    best = it;
                else if (it->size() >= words)
                    best = best->size() < words || it->size() < best->size() ? it : best;
                else if (best->size() < words && it->size() > best->size())
                    best = it;
            }
            if (best != free_.end()) {
                out = std::move(*best);
                free_.erase(best);
            }
        }
        // With room to spare, so that slightly bigger groups to come do not each fault in a fresh one.
        if (out.size() < words) out = GroupBuffer(words + words / 4);
        return out;
    }
    void give(GroupBuffer buffer) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(std::move(buffer));
    }

  private:
    std::mutex mutex_;
    std::vector<GroupBuffer> free_;
};

GroupBufferPool& groupBuffers() {
    static GroupBufferPool* pool = new GroupBufferPool;  // never destroyed: threads may draw at exit
    return *pool;
}

// Plays commands onto a context; the list must already be validated.
class Player {
  public:
    Player(cairo_t* cr, bool vector, bool keepScratch)
        : cr_(cr), vector_(vector), keepScratch_(keepScratch), ownGroups_(!vector && keepScratch) {}
    ~Player() {
        for (cairo_pattern_t* p : contents_) cairo_pattern_destroy(p);
        while (!groups_.empty() || !popped_.empty()) endGroup();
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void play(const DisplayList& list) {
        const std::vector<Command>& commands = list.commands();
        commands_ = &commands;
        for (next_ = 0; next_ < commands.size();) {
            const Command& c = commands[next_++];
            std::visit([this](const auto& command) { run(command); }, c);
        }
    }

  private:
    void run(const cmd::FillPath& c) {
        addPath(cr_, c.path);
        cairo_set_fill_rule(cr_,
                            c.rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        if (fillsByPixels(cr_, c.paint)) {
            fillGradientByPixels(cr_, std::get<GradientPaint>(c.paint), keepScratch_);
            return;
        }
        setSource(cr_, c.paint);
        cairo_fill(cr_);
    }
    void run(const cmd::StrokePath& c) {
        addPath(cr_, c.path);
        setStroke(cr_, c.style);
        setSource(cr_, c.paint);
        cairo_stroke(cr_);
    }
    void run(const cmd::DrawGlyphs& c) {
        const bool curved =
            std::any_of(clips_.begin(), clips_.end(), [](const ClipEntry& e) { return e.curved; });
        drawGlyphs(cr_, c, !clips_.empty(), curved);
    }
    void run(const cmd::DrawImage& c) {
        std::string problem = drawImage(cr_, c, vector_, keepScratch_);
        if (error_.empty()) error_ = std::move(problem);
    }
    void run(const cmd::PushClip& c) {
        cairo_save(cr_);
        const auto& e = c.path.elements();
        const bool curved = std::any_of(
            e.begin(), e.end(), [](const PathElement& p) { return p.kind == PathElement::Kind::cubic; });
        ClipEntry entry{&c.path, {}, c.antialias, curved};
        cairo_get_matrix(cr_, &entry.matrix);
        clips_.push_back(entry);
        addPath(cr_, c.path);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
        const cairo_antialias_t previous = cairo_get_antialias(cr_);
        cairo_set_antialias(cr_, c.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_clip(cr_);
        cairo_set_antialias(cr_, previous);
    }
    void run(const cmd::PopClip&) {
        cairo_restore(cr_);
        if (!clips_.empty()) clips_.pop_back();
    }
    void run(const cmd::PushTransform& c) {
        cairo_save(cr_);
        cairo_matrix_t m{c.transform.a, c.transform.b,  c.transform.c,
                         c.transform.d, c.transform.tx, c.transform.ty};
        cairo_transform(cr_, &m);
    }
    void run(const cmd::PopTransform&) { cairo_restore(cr_); }
    void run(const cmd::BeginOpacity& c) {
        opacities_.push_back(c.opacity);
        pushGroup();
    }
    void run(const cmd::EndOpacity&) {
        cairo_pattern_t* group = popGroup();
        cairo_set_source(cr_, group);
        cairo_paint_with_alpha(cr_, opacities_.back());
        opacities_.pop_back();
        releaseGroups(nullptr, group);
        if (ownGroups_) endGroup();
    }
    void run(const cmd::BeginMask&) { pushGroup(); }
    void run(const cmd::BeginMaskShape&) {
        contents_.push_back(popGroup());
        pushGroup(alphaMask());
    }
    void run(const cmd::EndMask&) {
        cairo_pattern_t* mask = popGroup();
        cairo_pattern_t* content = contents_.back();
        contents_.pop_back();
        cairo_set_source(cr_, content);
        cairo_mask(cr_, mask);
        releaseGroups(mask, content);
        if (ownGroups_) {
            endGroup();
            endGroup();
        }
    }

    // Whether the mask shape that begins here may be drawn into an alpha group, a quarter of the memory:
    // only its alpha is read, and cairo gives an alpha image the same alpha as a colour one for fills and
    // strokes in a solid colour, and for gradients filling upright rectangles (along curved edges, its
    // gradients come out differently). Vector targets keep the group they always had.
    bool alphaMask() const {
        if (vector_) return false;
        cairo_matrix_t m;
        cairo_get_matrix(cr_, &m);
        const bool upright = m.xy == 0 && m.yx == 0;
        for (std::size_t i = next_; i < commands_->size(); ++i) {
            const Command& c = (*commands_)[i];
            if (std::holds_alternative<cmd::EndMask>(c)) return true;
            if (const auto* fill = std::get_if<cmd::FillPath>(&c)) {
                if (std::holds_alternative<Color>(fill->paint)) continue;
                if (upright && isUprightRectangle(fill->path)) continue;
                return false;
            }
            const auto* stroke = std::get_if<cmd::StrokePath>(&c);
            if (stroke == nullptr || !std::holds_alternative<Color>(stroke->paint)) return false;
        }
        return false;
    }

    // On pixels, a group is drawn as cairo_push_group would draw it, but into the thread's kept buffer: an
    // image surface of the clip's whole-pixel extents on the target, placed by the same device offset,
    // cleared, with the clips in effect laid again.
    void pushGroup(bool alphaOnly = false) {
        if (!ownGroups_) {
            cairo_push_group_with_content(cr_, alphaOnly ? CAIRO_CONTENT_ALPHA : CAIRO_CONTENT_COLOR_ALPHA);
            return;
        }
        const cairo_format_t format = alphaOnly ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
        cairo_matrix_t matrix;
        cairo_get_matrix(cr_, &matrix);
        // The clip's extents on the target, intersected with the target's, in the root image's pixels.
        double x0, y0, x1, y1;
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
        cairo_restore(cr_);
        const int left = static_cast<int>(std::lround(x0)), top = static_cast<int>(std::lround(y0));
        const int width = std::max(0, static_cast<int>(std::lround(x1)) - left);
        const int height = std::max(0, static_cast<int>(std::lround(y1)) - top);
        const bool empty = width == 0 || height == 0;
        const int stride = cairo_format_stride_for_width(format, empty ? 0 : width);
        const std::size_t words = static_cast<std::size_t>(stride / 4) * (empty ? 0 : height);
        GroupBuffer pixels = words == 0 ? GroupBuffer{} : groupBuffers().take(words);
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), format,
                                                empty ? 0 : width, empty ? 0 : height, stride);
        // An image target's device offset is the root's (none) less the group's corner, as cairo sets it.
        if (!empty) cairo_surface_set_device_offset(surface, -left, -top);
        cairo_t* cr = cairo_create(surface);
        setupContext(cr);
        // Cleared by cairo, so that the surface knows it is clear as a fresh group does.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (const ClipEntry& clip : clips_) layClip(cr, clip);
        cairo_set_matrix(cr, &matrix);
        groups_.push_back({cr_, cr, surface, std::move(pixels)});
        cr_ = cr;
    }

    // The group as cairo_pop_group gives it: a pattern of the surface under the parent's matrix. The
    // surface stays the thread's until endGroup.
    cairo_pattern_t* popGroup() {
        if (!ownGroups_) return cairo_pop_group(cr_);
        OwnGroup& g = groups_.back();
        if (cairo_status(g.cr) != CAIRO_STATUS_SUCCESS && groupError_ == CAIRO_STATUS_SUCCESS)
            groupError_ = cairo_status(g.cr);
        cr_ = g.parent;
        popped_.push_back(std::move(g));
        groups_.pop_back();
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(popped_.back().surface);
        cairo_matrix_t matrix;
        cairo_get_matrix(cr_, &matrix);
        cairo_pattern_set_matrix(pattern, &matrix);
        return pattern;
    }

    // The surface drawn last is let go and its buffer goes back to the pool.
    void endGroup() {
        // Groups still open are let go only when the player goes.
        std::vector<OwnGroup>& from = popped_.empty() ? groups_ : popped_;
        OwnGroup g = std::move(from.back());
        from.pop_back();
        cairo_destroy(g.cr);
        cairo_surface_finish(g.surface);
        cairo_surface_destroy(g.surface);
        if (!g.pixels.empty()) groupBuffers().give(std::move(g.pixels));
    }

    struct ClipEntry {
        const Path* path;
        cairo_matrix_t matrix;
        bool antialias;
        bool curved;
    };
    static void layClip(cairo_t* cr, const ClipEntry& clip) {
        cairo_set_matrix(cr, &clip.matrix);
        addPath(cr, *clip.path);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cr, clip.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_clip(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    }

    // Cairo 1.16's SVG surface records a snapshot of each group it is given as a source (a mask's, or an
    // opacity group's); when the group goes, it is copied into that snapshot, and cairo never frees the copy
    // (472 bytes a group).
    // We drop every reference we hold, the context's source first, so the groups go here, and
    // LeakSanitizer overlooks only what cairo allocates in this step: any other leak is still reported.
    void releaseGroups(cairo_pattern_t* mask, cairo_pattern_t* content) {
#ifdef VELMORIA_LSAN
        if (vector_) __lsan_disable();
#endif
        cairo_set_source_rgba(cr_, 0, 0, 0, 0);
        cairo_pattern_destroy(mask);
        cairo_pattern_destroy(content);
#ifdef VELMORIA_LSAN
        if (vector_) __lsan_enable();
#endif
    }

  public:
    const std::string& error() const {
        return error_;
    }
    cairo_status_t groupStatus() const {
        return groupError_;
    }

  private:
    cairo_t* cr_;
    bool vector_;
    bool keepScratch_;
    // Groups in pooled buffers where the thread draws more images; a single image (its peak RSS is
    // measured) and vector targets keep cairo's own.
    bool ownGroups_;
    std::string error_;
    std::vector<cairo_pattern_t*> contents_;
    std::vector<double> opacities_;
    struct OwnGroup {
        cairo_t* parent;
        cairo_t* cr;
        cairo_surface_t* surface;
        GroupBuffer pixels;
    };
    const std::vector<Command>* commands_ = nullptr;  // the list being played, and the next command in it
    std::size_t next_ = 0;
    std::vector<OwnGroup> groups_;  // open, innermost last
    std::vector<OwnGroup> popped_;  // popped and still a source or mask
    std::vector<ClipEntry> clips_;  // in effect, outermost first
    cairo_status_t groupError_ = CAIRO_STATUS_SUCCESS;
};

std::string play(cairo_t* cr, const DisplayList& list, bool vector, bool keepScratch = true) {
    setupContext(cr);
    Player player(cr, vector, keepScratch);
    player.play(list);
    if (!player.error().empty()) return player.error();
    if (player.groupStatus() != CAIRO_STATUS_SUCCESS)
        return std::string("cairo: ") + cairo_status_to_string(player.groupStatus());
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        return std::string("cairo: ") + cairo_status_to_string(cairo_status(cr));
    return {};
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::uint32_t RasterImage::premultipliedPixel(int x, int y) const {
    std::uint32_t value = 0;
    std::memcpy(&value, &data[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4], 4);
    return value;
}

std::array<std::uint8_t, 4> RasterImage::rgba(int x, int y) const {
    const std::uint32_t p = premultipliedPixel(x, y);
    const std::uint32_t a = p >> 24;
    auto straight = [a](std::uint32_t c) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    return {straight((p >> 16) & 0xff), straight((p >> 8) & 0xff), straight(p & 0xff),
            static_cast<std::uint8_t>(a)};
}

namespace {

// The pixels an image of `size` points takes at a scale, or why it cannot be drawn.
std::string imageSize(Size size, double scale, int& width, int& height) {
    width = static_cast<int>(std::ceil(size.width * scale - 1e-9));
    height = static_cast<int>(std::ceil(size.height * scale - 1e-9));
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return "render: bad image size " + std::to_string(width) + "x" + std::to_string(height);
    return {};
}

// Rows drawn above and below each band and then dropped, so that the band's own rows come out as drawn
// whole nearly always: cairo clips what it draws to the surface, and an edge cut there can move its
// coverage a step in the rows beside the cut.
constexpr int kBandMargin = 2;

// Draws the list a band of rows at a time, each into the thread's scratch and handed to `take` (its rows,
// the stride, the first row's place in the image, the count) before the next is drawn. Every image is drawn
// this way, whole or streamed, so that all come out alike; a band holds a few rows where the image would
// hold them all, and groups within a band take only its rows too.
std::string drawInBands(const DisplayList& list, int width, int height, const RenderOptions& options,
                        const std::function<void(const std::uint8_t*, int, int, int)>& take) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const int bandRows = std::clamp(options.bandRows, 1, height);
    const int most = std::min(height, bandRows + 2 * kBandMargin);
    const std::size_t bytes = static_cast<std::size_t>(stride) * most;
    thread_local std::vector<std::uint8_t> kept;
    std::vector<std::uint8_t> band = std::move(kept);
    if (band.capacity() < bytes) {
        std::vector<std::uint8_t>().swap(band);
        band.reserve(bytes);
    }
    band.resize(bytes);
    std::string error;
    for (int top = 0; top < height && error.empty(); top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        const int first = std::max(0, top - kBandMargin);
        const int drawn = std::min(height, top + rows + kBandMargin) - first;
        std::memset(band.data(), 0, static_cast<std::size_t>(stride) * drawn);
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(band.data(), CAIRO_FORMAT_ARGB32, width, drawn, stride);
        // The band is a window onto the image's rows: everything is drawn where the image has it.
        cairo_surface_set_device_offset(surface, 0, -first);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, options.scale, options.scale);
        const Color& bg = options.background;
        if (bg.opacity > 0) {
            cairo_set_source_rgba(cr, bg.red, bg.green, bg.blue, bg.opacity);
            cairo_paint(cr);
        }
        error = play(cr, list, false, options.reuseMemory);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        if (error.empty())
            take(band.data() + static_cast<std::size_t>(stride) * (top - first), stride, top, rows);
    }
    if (options.reuseMemory) kept = std::move(band);
    return error;
}

}  // namespace

RasterResult renderRaster(const DisplayList& list, Size size, const RenderOptions& options,
                          std::vector<std::uint8_t> storage) {
    RasterResult result;
    if (std::string invalid = list.validate(); !invalid.empty()) {
        result.error = "display list: " + invalid;
        return result;
    }
    int width = 0, height = 0;
    if (std::string bad = imageSize(size, options.scale, width, height); !bad.empty()) {
        result.error = std::move(bad);
        return result;
    }
    RasterImage& image = result.image;
    image.width = width;
    image.height = height;
    image.stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    image.data = std::move(storage);
    // With a spare byte a row, so that the PNG encoder can filter the rows in place.
    const std::size_t bytes = static_cast<std::size_t>(image.stride) * height + height;
    if (image.data.capacity() < bytes) {
        std::vector<std::uint8_t>().swap(image.data);  // what it held is drawn over: let it go first
        image.data.reserve(bytes);
    }
    image.data.resize(static_cast<std::size_t>(image.stride) * height);
    result.error = drawInBands(list, width, height, options,
                               [&](const std::uint8_t* rows, int stride, int top, int count) {
                                   std::memcpy(&image.data[static_cast<std::size_t>(top) * image.stride],
                                               rows, static_cast<std::size_t>(stride) * count);
                               });
    return result;
}

SvgResult renderSvg(const DisplayList& list, Size size, bool reuseMemory) {
    SvgResult result;
    if (std::string invalid = list.validate(); !invalid.empty()) {
        result.error = "display list: " + invalid;
        return result;
    }
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(appendToString, &result.svg, size.width, size.height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    result.error = play(cr, list, true, reuseMemory);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (result.error.empty() && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        result.error = std::string("cairo: ") + cairo_status_to_string(cairo_surface_status(surface));
    }
    cairo_surface_destroy(surface);
    result.svg = renumberSurfaceIds(result.svg);
    return result;
}

PngResult encodePngWithCairo(const RasterImage& image) {
    PngResult result;
    auto* pixels = const_cast<unsigned char*>(image.data.data());
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, image.width,
                                                                   image.height, image.stride);
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendToString, &result.bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        result.error = std::string("cairo: ") + cairo_status_to_string(status);
    cairo_surface_destroy(surface);
    return result;
}

PngResult renderPng(const DisplayList& list, Size size, const RenderOptions& options) {
    if (std::string invalid = list.validate(); !invalid.empty()) return {"", "display list: " + invalid};
    int width = 0, height = 0;
    if (std::string bad = imageSize(size, options.scale, width, height); !bad.empty()) return {"", bad};
    bool ok = false;
    DeflateScratch& scratch = deflateScratch(PngOptions{}, ok);
    RasterImage image;  // for its size
    image.width = width;
    image.height = height;
    const std::size_t rowLength = static_cast<std::size_t>(width) * 4 + 1;
    for (auto& row : scratch.rows) row.assign(static_cast<std::size_t>(width) * 4, 0);
    RowDeflater& deflater = scratch.rowDeflater;
    deflater.begin(rowLength, static_cast<std::size_t>(height));
    const std::string error = drawInBands(
        list, width, height, options, [&](const std::uint8_t* rows, int stride, int top, int count) {
            scratch.raw.resize(rowLength * static_cast<std::size_t>(count));
            for (int y = 0; y < count; ++y) {
                const int row = top + y;  // the row above is in the other buffer; zeros above the first
                filterRow(rows + static_cast<std::size_t>(stride) * y, width, true,
                          scratch.rows[(row + 1) % 2].data(), scratch.rows[row % 2].data(),
                          &scratch.raw[rowLength * static_cast<std::size_t>(y)]);
            }
            deflater.add(scratch.raw.data(), static_cast<std::size_t>(count));
        });
    if (!error.empty()) return {"", error};
    std::size_t written = 0;
    const std::uint8_t* stream = deflater.finish(written);
    PngResult result{pngFile(image, stream, written), ""};
    if (!options.reuseMemory) std::vector<std::uint8_t>().swap(scratch.raw);
    return result;
}

}  // namespace ui
