#include "platform/ui/paint/drawing_key.hpp"

#include "platform/ui/paint/painter_glyphs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace ui {

namespace {

class KeyWriter {
  public:
    explicit KeyWriter(std::string& out) : out_(out) {}

    template <class T>
    void bits(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        char buffer[sizeof(T)];
        std::memcpy(buffer, &value, sizeof(T));
        out_.append(buffer, sizeof(T));
    }
    void text(std::string_view s) {
        bits<std::uint64_t>(s.size());
        out_.append(s);
    }
    void point(Point p) {
        bits(p.x);
        bits(p.y);
    }
    void rect(Rect r) {
        point(r.origin);
        bits(r.size.width);
        bits(r.size.height);
    }
    void color(const Color& c) {
        bits(c.red);
        bits(c.green);
        bits(c.blue);
        bits(c.opacity);
    }
    void path(const Path& path) {
        bits<std::uint64_t>(path.elements().size());
        for (const PathElement& e : path.elements()) {
            bits(static_cast<std::uint8_t>(e.kind));
            for (const Point& p : e.points) point(p);
        }
    }
    void paint(const Paint& paint) {
        bits(static_cast<std::uint8_t>(paint.index()));
        if (const Color* c = std::get_if<Color>(&paint)) return color(*c);
        const GradientPaint& g = std::get<GradientPaint>(paint);
        bits<std::uint64_t>(g.stops.size());
        for (const GradientStop& stop : g.stops) {
            color(stop.color);
            bits(stop.location);
        }
        point(g.start);
        point(g.end);
    }
    void stroke(const StrokeStyle& s) {
        bits(s.lineWidth);
        bits(static_cast<std::uint8_t>(s.lineCap));
        bits(static_cast<std::uint8_t>(s.lineJoin));
        bits(s.miterLimit);
        bits<std::uint64_t>(s.dash.size());
        for (double d : s.dash) bits(d);
        bits(s.dashPhase);
    }
    void transform(const Transform& t) {
        for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty}) bits(v);
    }

  private:
    std::string& out_;
};

// Device rows a drawing command may touch, by its user-space box under the transform: [low, high].
struct Rows {
    double low = 0, high = 0;
};

Rows rowsOf(const Transform& t, double scale, double minX, double minY, double maxX, double maxY) {
    Rows r{1e300, -1e300};
    for (Point p : {Point{minX, minY}, Point{maxX, minY}, Point{minX, maxY}, Point{maxX, maxY}}) {
        const double y = t.apply(p).y * scale;
        r.low = std::min(r.low, y);
        r.high = std::max(r.high, y);
    }
    return r;
}

Rows rowsOf(const Transform& t, double scale, Rect box, double grow) {
    return rowsOf(t, scale, box.minX() - grow, box.minY() - grow, box.maxX() + grow, box.maxY() + grow);
}

// Whether a command draws wholly outside the rows asked for; keeps `transforms` as the list pushes and pops.
template <class Outside>
bool skipped(const Command& command, std::vector<Transform>& transforms, double scale,
             const Outside& outside) {
    const Transform& t = transforms.back();
    if (const auto* c = std::get_if<cmd::PushTransform>(&command)) {
        transforms.push_back(c->transform.then(t));
        return false;
    }
    if (std::holds_alternative<cmd::PopTransform>(command)) {
        if (transforms.size() > 1) transforms.pop_back();
        return false;
    }
    if (const auto* c = std::get_if<cmd::FillPath>(&command))
        return !c->path.empty() && outside(rowsOf(t, scale, c->path.controlBounds(), 0));
    if (const auto* c = std::get_if<cmd::StrokePath>(&command)) {
        // Joins reach miterLimit half-widths, caps a half-width beyond the ends.
        const double reach = c->style.lineWidth * (std::max(c->style.miterLimit, 1.0) + 1);
        return !c->path.empty() && outside(rowsOf(t, scale, c->path.controlBounds(), reach));
    }
    if (const auto* c = std::get_if<cmd::DrawGlyphs>(&command)) {
        double low = 1e300, high = -1e300;
        for (const GlyphRun& run : c->runs) {
            const detail::GlyphReach reach = detail::glyphReach(run.fontFile);
            for (const Glyph& g : run.glyphs) {
                low = std::min(low, g.y - reach.above * run.fontSize);
                high = std::max(high, g.y + reach.below * run.fontSize);
            }
        }
        if (low > high) return true;  // no glyph draws nothing
        return outside(
            rowsOf(t, scale, c->origin.x - 1e6, c->origin.y + low, c->origin.x + 1e6, c->origin.y + high));
    }
    if (const auto* c = std::get_if<cmd::DrawImage>(&command))
        return outside(rowsOf(t, scale, c->destination, 0));
    return false;
}

}  // namespace

DrawingKey::DrawingKey(const DisplayList& list, Size size, const RenderOptions& options,
                       std::string_view context)
    : DrawingKey(list, size, options, context, -std::numeric_limits<double>::infinity(),
                 std::numeric_limits<double>::infinity()) {}

DrawingKey::DrawingKey(const DisplayList& list, Size size, const RenderOptions& options,
                       std::string_view context, double fromRow, double toRow) {
    const bool all = std::isinf(fromRow) && std::isinf(toRow);
    std::vector<Transform> transforms{Transform::identity()};
    // Antialiasing, and cairo's rounding where it samples an image or cuts a curve, reach a pixel or two.
    constexpr double kSlack = 4;
    auto outside = [&](Rows r) { return r.high < fromRow - kSlack || r.low > toRow + kSlack; };
    KeyWriter w(text_);
    w.bits(fromRow);
    w.bits(toRow);
    w.text(context);
    w.bits(size.width);
    w.bits(size.height);
    w.bits(options.scale);
    w.color(options.background);
    w.bits(options.bandRows);
    for (const Command& command : list.commands()) {
        if (!all && skipped(command, transforms, options.scale, outside)) continue;
        w.bits(static_cast<std::uint8_t>(command.index()));
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, cmd::FillPath>) {
                    w.path(c.path);
                    w.paint(c.paint);
                    w.bits(static_cast<std::uint8_t>(c.rule));
                } else if constexpr (std::is_same_v<T, cmd::StrokePath>) {
                    w.path(c.path);
                    w.paint(c.paint);
                    w.stroke(c.style);
                } else if constexpr (std::is_same_v<T, cmd::DrawGlyphs>) {
                    w.bits<std::uint64_t>(c.runs.size());
                    for (const GlyphRun& run : c.runs) {
                        w.text(run.fontFile);
                        w.bits(run.fontSize);
                        w.bits<std::uint64_t>(run.glyphs.size());
                        for (const Glyph& g : run.glyphs) {
                            w.bits(g.id);
                            w.bits(g.x);
                            w.bits(g.y);
                        }
                    }
                    w.point(c.origin);
                    w.paint(c.paint);
                } else if constexpr (std::is_same_v<T, cmd::DrawImage>) {
                    w.bits<std::uint64_t>(images_.size());
                    images_.push_back(c.image);
                    w.rect(c.destination);
                    w.bits(c.smooth);
                } else if constexpr (std::is_same_v<T, cmd::PushClip>) {
                    w.path(c.path);
                    w.bits(c.antialias);
                } else if constexpr (std::is_same_v<T, cmd::PushTransform>) {
                    w.transform(c.transform);
                } else if constexpr (std::is_same_v<T, cmd::BeginOpacity>) {
                    w.bits(c.opacity);
                }
                // The pops and the mask's markers carry nothing but their kind.
            },
            command);
    }
}

}  // namespace ui
