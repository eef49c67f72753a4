#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/date.hpp"
#include "platform/ui/component.hpp"
#include "platform/ui/localized_string_key.hpp"
#include "platform/ui/modifier.hpp"
#include "platform/ui/shape.hpp"
#include "platform/ui/shape_style.hpp"
#include "platform/ui/view.hpp"

namespace ui {

struct EmptyNode {};

struct VerbatimText {
    std::string string;
};
enum class DateStyle { time, relative };
struct DateText {
    foundation::Date date;
    DateStyle style = DateStyle::time;
};
// A live timer over a closed range of dates, kept current by the system between requests.
struct TimerText {
    foundation::Date start;
    foundation::Date end;
    std::optional<foundation::Date> pauseTime;
    bool countsDown = true;
    bool showsHours = true;
};
using TextContent = std::variant<VerbatimText, LocalizedStringKey, DateText, TimerText>;

struct TextNode {
    TextContent content;
};

enum class ImageSource { asset, systemSymbol };
struct ImageNode {
    ImageSource source = ImageSource::asset;
    std::string name;
    bool resizable = false;
};

enum class ShapePaint { fill, stroke };
struct ShapeNode {
    Shape shape;
    ShapePaint paint = ShapePaint::fill;
    std::optional<ShapeStyle> style;  // none: the environment's foreground style
    StrokeStyle strokeStyle;          // stroke only
};

struct ColorNode {
    Color color;
};
struct LinearGradientNode {
    LinearGradient gradient;
};
struct SpacerNode {
    std::optional<double> minLength;  // none: the system's default
};

enum class StackAxis { vertical, horizontal, depth };
// VStack reads only the horizontal part of its alignment, HStack only the vertical part.
struct StackNode {
    StackAxis axis = StackAxis::vertical;
    Alignment alignment = Alignment::center();
    std::optional<double> spacing;  // none: the default spacing between views
    std::vector<View> children;
};

// Its elements are made when asked for, from the data the ForEach copied.
struct ForEachNode {
    std::size_t count = 0;
    std::function<std::string(std::size_t)> id;
    std::function<View(std::size_t)> element;  // a new view on every call

    std::vector<View> elements() const;
};

struct GeometryProxy {
    Size size;
};
// Its content depends on the proposed size, so it is built during layout.
struct GeometryReaderNode {
    std::function<View(const GeometryProxy&)> content;
};

struct ComponentNode {
    std::string name;
    std::vector<ComponentField> fields;
    std::any value;  // the component struct itself, for tests that want its fields typed
    View body;

    template <class C>
    const C* component() const {
        return std::any_cast<C>(&value);
    }
};

struct ModifiedNode {
    View content;
    Modifier modifier;
};

struct ViewNode {
    std::variant<EmptyNode, TextNode, ImageNode, ShapeNode, ColorNode, LinearGradientNode, SpacerNode,
                 StackNode, ForEachNode, GeometryReaderNode, ComponentNode, ModifiedNode>
        data;
};

template <class Node>
const Node* View::as() const {
    if (!node_) return nullptr;
    return std::get_if<Node>(&node_->data);
}

// The children a stack lays out: a ForEach contributes its elements, empty views take no part.
std::vector<View> layoutChildren(const std::vector<View>& children);

}  // namespace ui
