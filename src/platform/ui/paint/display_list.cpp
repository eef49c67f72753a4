#include "platform/ui/paint/display_list.hpp"

#include <utility>

#include "platform/ui/text/text_engine.hpp"

namespace ui {

namespace {
Point inRect(UnitPoint u, Rect r) {
    return {r.minX() + u.x * r.size.width, r.minY() + u.y * r.size.height};
}
}  // namespace

GradientPaint GradientPaint::even(const std::vector<Color>& colors, UnitPoint from, UnitPoint to, Rect rect) {
    std::vector<GradientStop> stops;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const double location = colors.size() == 1 ? 0 : static_cast<double>(i) / (colors.size() - 1);
        stops.push_back({colors[i], location});
    }
    return withStops(std::move(stops), from, to, rect);
}

GradientPaint GradientPaint::withStops(std::vector<GradientStop> stops, UnitPoint from, UnitPoint to,
                                       Rect rect) {
    return GradientPaint{std::move(stops), inRect(from, rect), inRect(to, rect)};
}

void DisplayList::fill(Path path, Paint paint, FillRule rule) {
    commands_.emplace_back(cmd::FillPath{std::move(path), std::move(paint), rule});
}
void DisplayList::stroke(Path path, Paint paint, StrokeStyle style) {
    commands_.emplace_back(cmd::StrokePath{std::move(path), std::move(paint), std::move(style)});
}
void DisplayList::drawGlyphs(std::vector<GlyphRun> runs, Point origin, Paint paint) {
    commands_.emplace_back(cmd::DrawGlyphs{std::move(runs), origin, std::move(paint)});
}
void DisplayList::drawText(const TextLayout& text, Point origin, Paint paint) {
    if (!text.runs.empty()) drawGlyphs(text.runs, origin, std::move(paint));
}
void DisplayList::drawImage(std::shared_ptr<const ImageAsset> image, Rect destination, bool smooth) {
    commands_.emplace_back(cmd::DrawImage{std::move(image), destination, smooth});
}

void DisplayList::drawImage(std::shared_ptr<const Bitmap> image, Rect destination, bool smooth) {
    drawImage(image ? ImageAsset::fromBitmap(std::move(image)) : nullptr, destination, smooth);
}
void DisplayList::pushClip(Rect rect, bool antialias) {
    pushClip(Path::rectangle(rect), antialias);
}
void DisplayList::pushClip(Path path, bool antialias) {
    commands_.emplace_back(cmd::PushClip{std::move(path), antialias});
}
void DisplayList::popClip() {
    commands_.emplace_back(cmd::PopClip{});
}
void DisplayList::pushTransform(const Transform& transform) {
    commands_.emplace_back(cmd::PushTransform{transform});
}
void DisplayList::popTransform() {
    commands_.emplace_back(cmd::PopTransform{});
}
void DisplayList::beginOpacity(double opacity) {
    commands_.emplace_back(cmd::BeginOpacity{opacity});
}
void DisplayList::endOpacity() {
    commands_.emplace_back(cmd::EndOpacity{});
}
void DisplayList::beginMask() {
    commands_.emplace_back(cmd::BeginMask{});
}
void DisplayList::beginMaskShape() {
    commands_.emplace_back(cmd::BeginMaskShape{});
}
void DisplayList::endMask() {
    commands_.emplace_back(cmd::EndMask{});
}
void DisplayList::append(const DisplayList& other) {
    commands_.insert(commands_.end(), other.commands_.begin(), other.commands_.end());
}

std::string DisplayList::validate() const {
    enum class Open { clip, transform, opacity, maskContent, maskShape };
    std::vector<Open> open;
    auto close = [&](Open expected, const char* what, std::size_t index) -> std::string {
        if (open.empty() || open.back() != expected) {
            return std::string(what) + " at command " + std::to_string(index) +
                   " does not match what is open";
        }
        open.pop_back();
        return {};
    };
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        std::string error;
        if (std::holds_alternative<cmd::PushClip>(c)) open.push_back(Open::clip);
        if (std::holds_alternative<cmd::PushTransform>(c)) open.push_back(Open::transform);
        if (std::holds_alternative<cmd::BeginOpacity>(c)) open.push_back(Open::opacity);
        if (std::holds_alternative<cmd::BeginMask>(c)) open.push_back(Open::maskContent);
        if (std::holds_alternative<cmd::PopClip>(c)) error = close(Open::clip, "popClip", i);
        if (std::holds_alternative<cmd::PopTransform>(c)) error = close(Open::transform, "popTransform", i);
        if (std::holds_alternative<cmd::EndOpacity>(c)) error = close(Open::opacity, "endOpacity", i);
        if (std::holds_alternative<cmd::BeginMaskShape>(c)) {
            error = close(Open::maskContent, "beginMaskShape", i);
            if (error.empty()) open.push_back(Open::maskShape);
        }
        if (std::holds_alternative<cmd::EndMask>(c)) error = close(Open::maskShape, "endMask", i);
        if (!error.empty()) return error;
    }
    if (!open.empty()) return std::to_string(open.size()) + " group(s) left open at the end";
    return {};
}

}  // namespace ui
