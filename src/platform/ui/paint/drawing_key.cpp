#include "platform/ui/paint/drawing_key.hpp"

#include <cstdint>
#include <cstring>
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

}  // namespace

DrawingKey::DrawingKey(const DisplayList& list, Size size, const RenderOptions& options,
                       std::string_view context) {
    KeyWriter w(text_);
    w.text(context);
    w.bits(size.width);
    w.bits(size.height);
    w.bits(options.scale);
    w.color(options.background);
    w.bits(options.bandRows);
    for (const Command& command : list.commands()) {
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
