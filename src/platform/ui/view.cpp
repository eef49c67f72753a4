#include "platform/ui/view.hpp"

#include <memory>
#include <utility>

#include "platform/ui/for_each.hpp"
#include "platform/ui/geometry_reader.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/modifier.hpp"
#include "platform/ui/spacer.hpp"
#include "platform/ui/stack.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/view_node.hpp"

namespace ui {

namespace {

template <class Node>
View make(Node node) {
    return View(std::make_shared<const ViewNode>(ViewNode{std::move(node)}));
}

static_assert(std::variant_size_v<decltype(ViewNode::data)> ==
              static_cast<std::size_t>(ViewKind::modified) + 1);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(ViewKind::component),
                                                        decltype(ViewNode::data)>,
                             ComponentNode>);

}  // namespace

View::View(const Color& color) : View(make(ColorNode{color})) {}
View::View(const LinearGradient& gradient) : View(make(LinearGradientNode{gradient})) {}

ViewKind View::kind() const {
    if (!node_) return ViewKind::empty;
    return static_cast<ViewKind>(node_->data.index());
}

View View::makeComponent(std::string_view name, ComponentFields fields, std::any value, View body) {
    return make(ComponentNode{std::string(name), fields.fields(), std::move(value), std::move(body)});
}

View View::modifier(Modifier modifier) const {
    return make(ModifiedNode{*this, std::move(modifier)});
}

View View::frame(const FrameModifier& frame) const {
    return modifier(frame);
}
View View::frame(const FlexibleFrameModifier& frame) const {
    return modifier(frame);
}
View View::padding(double length) const {
    return modifier(PaddingModifier{Edges::all, length});
}
View View::padding(Edges edges, double length) const {
    return modifier(PaddingModifier{edges, length});
}
View View::aspectRatio(ContentMode contentMode) const {
    return modifier(AspectRatioModifier{std::nullopt, contentMode});
}
View View::aspectRatio(double ratio, ContentMode contentMode) const {
    return modifier(AspectRatioModifier{ratio, contentMode});
}

View View::background(const View& content, Alignment alignment) const {
    return modifier(BackgroundModifier{content, alignment});
}
View View::background(const ShapeStyle& style, const Shape& shape) const {
    return modifier(ShapeBackgroundModifier{style, shape, false});
}
View View::background(const Color& style) const {
    return modifier(ShapeBackgroundModifier{style, Rectangle(), true});
}
View View::background(const LinearGradient& style) const {
    return modifier(ShapeBackgroundModifier{style, Rectangle(), true});
}
View View::overlay(const View& content, Alignment alignment) const {
    return modifier(OverlayModifier{content, alignment});
}
View View::clipped(bool antialiased) const {
    return modifier(ClippedModifier{antialiased});
}
View View::clipShape(const Shape& shape, bool antialiased) const {
    return modifier(ClipShapeModifier{shape, antialiased});
}
View View::mask(const View& mask, Alignment alignment) const {
    return modifier(MaskModifier{mask, alignment});
}
View View::layoutPriority(double priority) const {
    return modifier(LayoutPriorityModifier{priority});
}
View View::rotationEffect(double radians, UnitPoint anchor) const {
    return modifier(RotationEffectModifier{radians, anchor});
}

View View::font(const Font& font) const {
    return modifier(FontModifier{font});
}
View View::foregroundStyle(const ShapeStyle& style) const {
    return modifier(ForegroundStyleModifier{style});
}
View View::lineLimit(std::optional<int> lines) const {
    return modifier(LineLimitModifier{lines});
}
View View::minimumScaleFactor(double factor) const {
    return modifier(MinimumScaleFactorModifier{factor});
}
View View::multilineTextAlignment(TextAlignment alignment) const {
    return modifier(MultilineTextAlignmentModifier{alignment});
}
View View::environment(const foundation::Locale& locale) const {
    return modifier(LocaleModifier{locale});
}
View View::environment(LayoutDirection layoutDirection) const {
    return modifier(LayoutDirectionModifier{layoutDirection});
}

View View::accessibilityLabel(std::string key, std::vector<TextArgument> arguments) const {
    return modifier(AccessibilityLabelModifier{LocalizedStringKey{std::move(key), std::move(arguments)}});
}
View View::accessibilityHidden(bool hidden) const {
    return modifier(AccessibilityHiddenModifier{hidden});
}
View View::accessibilityElement(AccessibilityChildren children) const {
    return modifier(AccessibilityElementModifier{children});
}

View View::widgetURL(std::optional<foundation::URL> url) const {
    return modifier(WidgetURLModifier{std::move(url)});
}
View View::activityBackgroundTint(std::optional<Color> tint) const {
    return modifier(ActivityBackgroundTintModifier{tint});
}
View View::activitySystemActionForegroundColor(std::optional<Color> color) const {
    return modifier(ActivitySystemActionForegroundColorModifier{color});
}

Text Text::verbatim(std::string string) {
    return Text(make(TextNode{VerbatimText{std::move(string)}}));
}
Text Text::localized(std::string key, std::vector<TextArgument> arguments) {
    return Text(make(TextNode{LocalizedStringKey{std::move(key), std::move(arguments)}}));
}
Text Text::date(foundation::Date date, DateStyle style) {
    return Text(make(TextNode{DateText{date, style}}));
}
Text Text::timerInterval(foundation::Date start, foundation::Date end,
                         std::optional<foundation::Date> pauseTime, bool countsDown, bool showsHours) {
    return Text(make(TextNode{TimerText{start, end, pauseTime, countsDown, showsHours}}));
}

Image Image::asset(std::string name) {
    return Image(make(ImageNode{ImageSource::asset, std::move(name), false}));
}
Image Image::systemName(std::string name) {
    return Image(make(ImageNode{ImageSource::systemSymbol, std::move(name), false}));
}
Image Image::resizable() const {
    ImageNode node = *as<ImageNode>();
    node.resizable = true;
    return Image(make(std::move(node)));
}

View Spacer(std::optional<double> minLength) {
    return make(SpacerNode{minLength});
}

View GeometryReader(std::function<View(const GeometryProxy&)> content) {
    return make(GeometryReaderNode{std::move(content)});
}

namespace detail {

View makeStack(StackAxis axis, Alignment alignment, std::optional<double> spacing,
               std::vector<View> children) {
    return make(StackNode{axis, alignment, spacing, std::move(children)});
}

}  // namespace detail

std::vector<View> ForEachNode::elements() const {
    std::vector<View> views;
    views.reserve(count);
    for (std::size_t i = 0; i < count; ++i) views.push_back(element(i));
    return views;
}

std::vector<View> layoutChildren(const std::vector<View>& children) {
    std::vector<View> result;
    for (const View& child : children) {
        if (const auto* forEach = child.as<ForEachNode>()) {
            for (const View& element : layoutChildren(forEach->elements())) result.push_back(element);
        } else if (!child.isEmpty()) {
            result.push_back(child);
        }
    }
    return result;
}

}  // namespace ui
