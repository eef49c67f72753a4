#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/locale.hpp"
#include "platform/foundation/url.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/component.hpp"
#include "platform/ui/edges.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/frame.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/localized_string_key.hpp"
#include "platform/ui/shape_style.hpp"

namespace ui {

class Shape;
struct ViewNode;
struct Modifier;

// The kinds of node a tree is made of, in the order of ViewNode's alternatives.
enum class ViewKind {
    empty,
    text,
    image,
    shape,
    color,
    linearGradient,
    spacer,
    stack,
    forEach,
    geometryReader,
    component,
    modified,
};

enum class ContentMode { fit, fill };
enum class AccessibilityChildren { combine, ignore, contain };

// An immutable node of a view tree. Copies share the node, so passing views around is cheap.
// Every modifier returns a new view that wraps this one; modifiers therefore apply in the order written.
class View {
  public:
    View() = default;  // empty content
    View(const Color& color);
    View(const LinearGradient& gradient);
    template <class C>
    requires(!std::is_base_of_v<View, C> && Component<C>) View(const C& component);

    ViewKind kind() const;
    bool isEmpty() const { return kind() == ViewKind::empty; }

    // The node's data; the alternative matching kind().
    template <class Node>
    const Node* as() const;

    // Layout.
    View frame(const FrameModifier& frame) const;
    View frame(const FlexibleFrameModifier& frame) const;
    View padding(double length) const;
    View padding(Edges edges, double length) const;
    View aspectRatio(ContentMode contentMode) const;
    View aspectRatio(double ratio, ContentMode contentMode) const;
    View layoutPriority(double priority) const;

    // Decoration, sized to this view.
    View background(const View& content, Alignment alignment = Alignment::center()) const;
    View background(const ShapeStyle& style, const Shape& shape) const;
    View background(const Color& style) const;  // the style fills this view's bounds
    View background(const LinearGradient& style) const;
    View overlay(const View& content, Alignment alignment = Alignment::center()) const;
    View clipped(bool antialiased = false) const;
    View clipShape(const Shape& shape, bool antialiased = true) const;
    View mask(const View& mask, Alignment alignment = Alignment::center()) const;
    View rotationEffect(double radians, UnitPoint anchor = UnitPoint::center()) const;

    // Environment: reaches everything inside that sets none of its own.
    View font(const Font& font) const;
    View foregroundStyle(const ShapeStyle& style) const;
    View lineLimit(std::optional<int> lines) const;
    View minimumScaleFactor(double factor) const;
    View multilineTextAlignment(TextAlignment alignment) const;
    View environment(const foundation::Locale& locale) const;
    View environment(LayoutDirection layoutDirection) const;

    // Accessibility.
    View accessibilityLabel(std::string key, std::vector<TextArgument> arguments = {}) const;
    View accessibilityHidden(bool hidden) const;
    View accessibilityElement(AccessibilityChildren children = AccessibilityChildren::ignore) const;

    // Presentation settings that the widget host reads off the top of a returned view.
    View widgetURL(std::optional<foundation::URL> url) const;
    View activityBackgroundTint(std::optional<Color> tint) const;
    View activitySystemActionForegroundColor(std::optional<Color> color) const;

    View modifier(Modifier modifier) const;

    // Whether both are the same node (views have no value equality: a reader holds a function).
    bool sameNode(const View& other) const { return node_ == other.node_; }

    explicit View(std::shared_ptr<const ViewNode> node) : node_(std::move(node)) {}
    const ViewNode* node() const { return node_.get(); }

  private:
    static View makeComponent(std::string_view name, ComponentFields fields, std::any value, View body);

    std::shared_ptr<const ViewNode> node_;
};

template <class C>
requires(!std::is_base_of_v<View, C> && Component<C>) View::View(const C& component) {
    ComponentFields fields;
    if constexpr (DescribedComponent<C>) component.describe(fields);
    // The body is built now, from the fields alone, so a tree is fixed once it is made.
    *this = makeComponent(C::name, std::move(fields), std::any(component), View(component.body()));
}

inline View EmptyView() {
    return View();
}

}  // namespace ui
