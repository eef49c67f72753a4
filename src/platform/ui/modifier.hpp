#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/foundation/locale.hpp"
#include "platform/foundation/url.hpp"
#include "platform/ui/edges.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/frame.hpp"
#include "platform/ui/localized_string_key.hpp"
#include "platform/ui/shape.hpp"
#include "platform/ui/shape_style.hpp"
#include "platform/ui/view.hpp"

namespace ui {

struct PaddingModifier {
    Edges edges = Edges::all;
    double length = 0;
};

struct AspectRatioModifier {
    std::optional<double> ratio{};  // width over height; none keeps the content's own
    ContentMode contentMode = ContentMode::fit;
};

// A view behind (background) or in front of (overlay) the modified view, proposed its size.
struct BackgroundModifier {
    View content;
    Alignment alignment = Alignment::center();
};
struct OverlayModifier {
    View content;
    Alignment alignment = Alignment::center();
};

// A style painted in a shape behind the view; background(style) alone paints the view's bounds.
struct ShapeBackgroundModifier {
    ShapeStyle style;
    Shape shape;
    bool fillsBounds = false;  // background(style): a rectangle over the whole bounds
};

struct ClippedModifier {
    bool antialiased = false;
};
struct ClipShapeModifier {
    Shape shape;
    bool antialiased = true;
};
// The mask's opacity becomes the view's opacity.
struct MaskModifier {
    View mask;
    Alignment alignment = Alignment::center();
};
struct RotationEffectModifier {
    double radians = 0;
    UnitPoint anchor = UnitPoint::center();
};
// The order in which a stack shares its length: higher first; 0 unless set.
struct LayoutPriorityModifier {
    double priority = 0;
};

struct FontModifier {
    Font font;
};
struct ForegroundStyleModifier {
    ShapeStyle style;
};
struct LineLimitModifier {
    std::optional<int> lines{};
};
struct MinimumScaleFactorModifier {
    double factor = 1;
};
struct MultilineTextAlignmentModifier {
    TextAlignment alignment = TextAlignment::leading;
};
struct LocaleModifier {
    foundation::Locale locale;
};
struct LayoutDirectionModifier {
    LayoutDirection layoutDirection = LayoutDirection::leftToRight;
};

struct AccessibilityLabelModifier {
    LocalizedStringKey label;
};
struct AccessibilityHiddenModifier {
    bool hidden = true;
};
struct AccessibilityElementModifier {
    AccessibilityChildren children = AccessibilityChildren::ignore;
};

struct WidgetURLModifier {
    std::optional<foundation::URL> url{};
};
struct ActivityBackgroundTintModifier {
    std::optional<Color> tint{};
};
struct ActivitySystemActionForegroundColorModifier {
    std::optional<Color> color{};
};

using ModifierData = std::variant<
    FrameModifier, FlexibleFrameModifier, PaddingModifier, AspectRatioModifier, BackgroundModifier,
    OverlayModifier, ShapeBackgroundModifier, ClippedModifier, ClipShapeModifier, MaskModifier,
    RotationEffectModifier, LayoutPriorityModifier, FontModifier, ForegroundStyleModifier, LineLimitModifier,
    MinimumScaleFactorModifier, MultilineTextAlignmentModifier, LocaleModifier, LayoutDirectionModifier,
    AccessibilityLabelModifier, AccessibilityHiddenModifier, AccessibilityElementModifier, WidgetURLModifier,
    ActivityBackgroundTintModifier, ActivitySystemActionForegroundColorModifier>;

// One modifier as data; the layout, the painter and the inspectors visit its alternative.
struct Modifier {
    ModifierData data;

    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Modifier> && std::is_constructible_v<ModifierData, T>)
        Modifier(T value)
        : data(std::move(value)) {}

    template <class T>
    const T* as() const {
        return std::get_if<T>(&data);
    }
};

}  // namespace ui
