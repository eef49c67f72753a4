#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/color.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/paint/bitmap.hpp"
#include "platform/ui/paint/image_asset.hpp"
#include "platform/ui/paint/path.hpp"
#include "platform/ui/stroke_style.hpp"
#include "platform/ui/text/glyph_run.hpp"

namespace ui {

struct TextLayout;

struct GradientStop {
    Color color{};
    double location = 0;  // 0 to 1 along the gradient
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// A linear gradient between two points in the coordinates of what it paints.
struct GradientPaint {
    std::vector<GradientStop> stops{};
    Point start{};
    Point end{};
    // Colours spread evenly, between two unit points of `rect`.
    static GradientPaint even(const std::vector<Color>& colors, UnitPoint from, UnitPoint to, Rect rect);
    static GradientPaint withStops(std::vector<GradientStop> stops, UnitPoint from, UnitPoint to, Rect rect);
    friend bool operator==(const GradientPaint&, const GradientPaint&) = default;
};

using Paint = std::variant<Color, GradientPaint>;

enum class FillRule { nonZero, evenOdd };
namespace cmd {
struct FillPath {
    Path path{};
    Paint paint{};
    FillRule rule = FillRule::nonZero;
};
struct StrokePath {
    Path path{};
    Paint paint{};
    StrokeStyle style{};
};
// Glyph positions are relative to `origin`, the top-left of the laid-out text.
struct DrawGlyphs {
    std::vector<GlyphRun> runs{};
    Point origin{};
    Paint paint{};
};
// The whole image scaled into `destination`; fit and fill are the caller's arithmetic.
struct DrawImage {
    std::shared_ptr<const ImageAsset> image{};
    Rect destination{};
    bool smooth = true;  // bilinear; false: nearest pixel
};
struct PushClip {
    Path path{};
    bool antialias = true;
};
struct PopClip {};
struct PushTransform {
    Transform transform{};
};
struct PopTransform {};
// What is drawn until the matching end is composited once at `opacity`.
struct BeginOpacity {
    double opacity = 1;
};
struct EndOpacity {};
// BeginMask, the content, BeginMaskShape, the mask, EndMask: the content shows where the mask has alpha.
struct BeginMask {};
struct BeginMaskShape {};
struct EndMask {};
}  // namespace cmd

using Command = std::variant<cmd::FillPath, cmd::StrokePath, cmd::DrawGlyphs, cmd::DrawImage, cmd::PushClip,
                             cmd::PopClip, cmd::PushTransform, cmd::PopTransform, cmd::BeginOpacity,
                             cmd::EndOpacity, cmd::BeginMask, cmd::BeginMaskShape, cmd::EndMask>;

// Drawing commands recorded in order, played back by the painter.
class DisplayList {
  public:
    void fill(Path path, Paint paint, FillRule rule = FillRule::nonZero);
    void stroke(Path path, Paint paint, StrokeStyle style);
    void drawGlyphs(std::vector<GlyphRun> runs, Point origin, Paint paint);
    // The glyph runs of a text laid out by TextEngine::layout, its top-left at `origin`.
    void drawText(const TextLayout& text, Point origin, Paint paint);
    void drawImage(std::shared_ptr<const ImageAsset> image, Rect destination, bool smooth = true);
    void drawImage(std::shared_ptr<const Bitmap> image, Rect destination, bool smooth = true);
    void pushClip(Rect rect, bool antialias = true);
    void pushClip(Path path, bool antialias = true);
    void popClip();
    void pushTransform(const Transform& transform);
    void popTransform();
    void beginOpacity(double opacity);
    void endOpacity();
    void beginMask();
    void beginMaskShape();
    void endMask();
    void append(const DisplayList& other);

    const std::vector<Command>& commands() const { return commands_; }
    bool empty() const { return commands_.empty(); }
    // Empty when every push has its pop and every mask its three parts, in order; else what is wrong.
    std::string validate() const;

  private:
    std::vector<Command> commands_{};
};

}  // namespace ui
