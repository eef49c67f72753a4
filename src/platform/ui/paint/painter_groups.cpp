#include "platform/ui/paint/player.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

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

namespace ui::detail {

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

}  // namespace

void Player::run(const cmd::PushClip& c) {
    cairo_save(cr_);
    const auto& e = c.path.elements();
    const bool curved = std::any_of(e.begin(), e.end(),
                                    [](const PathElement& p) { return p.kind == PathElement::Kind::cubic; });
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

void Player::run(const cmd::PopClip&) {
    cairo_restore(cr_);
    if (!clips_.empty()) clips_.pop_back();
}

void Player::run(const cmd::BeginOpacity& c) {
    opacities_.push_back(c.opacity);
    pushGroup();
}

void Player::run(const cmd::EndOpacity&) {
    cairo_pattern_t* group = popGroup();
    cairo_set_source(cr_, group);
    cairo_paint_with_alpha(cr_, opacities_.back());
    opacities_.pop_back();
    releaseGroups(nullptr, group);
    if (ownGroups_) endGroup();
}

void Player::run(const cmd::BeginMask&) {
    pushGroup();
}

void Player::run(const cmd::BeginMaskShape&) {
    contents_.push_back(popGroup());
    pushGroup(alphaMask());
}

void Player::run(const cmd::EndMask&) {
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
bool Player::alphaMask() const {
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
void Player::pushGroup(bool alphaOnly) {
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
cairo_pattern_t* Player::popGroup() {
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
void Player::endGroup() {
    // Groups still open are let go only when the player goes.
    std::vector<OwnGroup>& from = popped_.empty() ? groups_ : popped_;
    OwnGroup g = std::move(from.back());
    from.pop_back();
    cairo_destroy(g.cr);
    cairo_surface_finish(g.surface);
    cairo_surface_destroy(g.surface);
    if (!g.pixels.empty()) groupBuffers().give(std::move(g.pixels));
}

void Player::layClip(cairo_t* cr, const ClipEntry& clip) {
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
void Player::releaseGroups(cairo_pattern_t* mask, cairo_pattern_t* content) {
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

}  // namespace ui::detail
