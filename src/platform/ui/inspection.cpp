#include "platform/ui/inspection.hpp"
#include "platform/ui/quoted.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <variant>
#include <vector>

#include "platform/ui/modifier.hpp"
#include "platform/ui/text_resolution.hpp"
#include "platform/ui/view_node.hpp"

namespace ui {

namespace {

// The dumps share the geometry names.
const char* name(HorizontalAlignment a) {
    return toString(a);
}
const char* name(VerticalAlignment a) {
    return toString(a);
}
const char* name(TextAlignment a) {
    return toString(a);
}
const char* name(LayoutDirection d) {
    return toString(d);
}

// A value of a dump: quoted strings, bare symbols (names, colours, fonts), numbers, booleans, nil.
struct Value {
    enum class Kind { string, symbol, number, boolean, nil };
    Kind kind = Kind::nil;
    std::string text;
    double number = 0;
    bool boolean = false;

    static Value string(std::string s) { return Value{Kind::string, std::move(s), 0, false}; }
    static Value symbol(std::string s) { return Value{Kind::symbol, std::move(s), 0, false}; }
    static Value of(double n) { return Value{Kind::number, {}, n, false}; }
    static Value of(bool b) { return Value{Kind::boolean, {}, 0, b}; }
    static Value nil() { return Value{}; }
};

struct Attribute {
    std::string name;  // empty: positional
    Value value;
};

struct DumpNode;
struct DumpModifier {
    std::string name;
    std::vector<Attribute> attributes;
    std::vector<DumpNode> views;
};
struct DumpNode {
    std::optional<std::string> id;  // a ForEach element's identity
    std::string kind;
    std::vector<Attribute> attributes;
    std::vector<DumpModifier> modifiers;
    std::vector<DumpNode> children;
};

std::string capitalized(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

const char* name(ContentMode m) {
    return m == ContentMode::fill ? "fill" : "fit";
}
const char* name(LineCap c) {
    switch (c) {
        case LineCap::butt:
            return "butt";
        case LineCap::round:
            return "round";
        case LineCap::square:
            return "square";
    }
    return "butt";
}
const char* name(LineJoin j) {
    switch (j) {
        case LineJoin::miter:
            return "miter";
        case LineJoin::round:
            return "round";
        case LineJoin::bevel:
            return "bevel";
    }
    return "miter";
}
const char* name(AccessibilityChildren c) {
    switch (c) {
        case AccessibilityChildren::combine:
            return "combine";
        case AccessibilityChildren::ignore:
            return "ignore";
        case AccessibilityChildren::contain:
            return "contain";
    }
    return "ignore";
}

std::string edgesName(Edges edges) {
    if (edges == Edges::all) return "all";
    if (edges == Edges::horizontal) return "horizontal";
    if (edges == Edges::vertical) return "vertical";
    std::string list;
    const std::pair<Edges, const char*> parts[] = {{Edges::top, "top"},
                                                   {Edges::leading, "leading"},
                                                   {Edges::bottom, "bottom"},
                                                   {Edges::trailing, "trailing"}};
    for (const auto& [edge, part] : parts) {
        if (!edges.contains(edge)) continue;
        if (!list.empty()) list += ", ";
        list += part;
    }
    return edges.bits() == Edges::top.bits() || edges.bits() == Edges::leading.bits() ||
                   edges.bits() == Edges::bottom.bits() || edges.bits() == Edges::trailing.bits()
               ? list
               : "[" + list + "]";
}

Value number(double v) {
    return Value::of(v);
}
Value symbol(std::string s) {
    return Value::symbol(std::move(s));
}

std::string argumentsText(const std::vector<TextArgument>& arguments) {
    std::string text = "[";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i) text += ", ";
        if (const auto* n = std::get_if<std::int64_t>(&arguments[i])) {
            text += std::to_string(*n);
        } else {
            text += "\"" + std::get<std::string>(arguments[i]) + "\"";
        }
    }
    return text + "]";
}

std::string fieldText(const FieldValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    if (const auto* d = std::get_if<double>(&value)) return formatNumber(*d);
    if (const auto* s = std::get_if<std::string>(&value)) return "\"" + *s + "\"";
    if (const auto* s = std::get_if<Symbol>(&value)) return s->name;
    if (const auto* c = std::get_if<Color>(&value)) return c->hex();
    return describe(std::get<Alignment>(value));
}

Value fieldValue(const FieldValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) return Value::of(*b);
    if (const auto* n = std::get_if<std::int64_t>(&value)) return Value::of(static_cast<double>(*n));
    if (const auto* d = std::get_if<double>(&value)) return Value::of(*d);
    if (const auto* s = std::get_if<std::string>(&value)) return Value::string(*s);
    return symbol(fieldText(value));
}

std::string dateText(foundation::Date date) {
    return formatNumber(date.secondsSince1970);
}

DumpNode build(const View& view, const EnvironmentValues& environment, const InspectOptions& options);

const char* name(CornerStyle style) {
    return style == CornerStyle::continuous ? "continuous" : "circular";
}

const char* name(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::rectangle:
            return "Rectangle";
        case ShapeKind::roundedRectangle:
            return "RoundedRectangle";
        case ShapeKind::capsule:
            return "Capsule";
        case ShapeKind::circle:
            return "Circle";
    }
    return "Rectangle";
}

void addShapeAttributes(DumpNode& node, const Shape& shape) {
    node.kind = name(shape.kind);
    if (shape.kind == ShapeKind::roundedRectangle) {
        node.attributes.push_back({"cornerRadius", Value::of(shape.cornerRadius)});
    }
    if (shape.kind == ShapeKind::roundedRectangle || shape.kind == ShapeKind::capsule) {
        node.attributes.push_back({"style", Value::symbol(name(shape.style))});
    }
    if (shape.trimmed()) {
        node.attributes.push_back(
            {"trim", Value::symbol(formatNumber(shape.trimFrom) + "..." + formatNumber(shape.trimTo))});
    }
}

std::string gradientArguments(const LinearGradient& gradient) {
    std::string stops;
    for (const Gradient::Stop& stop : gradient.gradient.stops) {
        if (!stops.empty()) stops += ", ";
        stops += stop.color.hex();
        if (!gradient.gradient.evenlySpaced) stops += " at " + formatNumber(stop.location);
    }
    return std::string(gradient.gradient.evenlySpaced ? "colors: [" : "stops: [") + stops +
           "], startPoint: " + describe(gradient.startPoint) + ", endPoint: " + describe(gradient.endPoint);
}

void addTextAttributes(DumpNode& node, const EnvironmentValues& env) {
    node.attributes.push_back({"font", symbol(describe(env.font))});
    node.attributes.push_back({"style", symbol(describe(env.foregroundStyle))});
    if (env.lineLimit) node.attributes.push_back({"lineLimit", number(*env.lineLimit)});
    if (env.minimumScaleFactor != 1)
        node.attributes.push_back({"minimumScaleFactor", number(env.minimumScaleFactor)});
    if (env.multilineTextAlignment != TextAlignment::leading) {
        node.attributes.push_back({"alignment", symbol(name(env.multilineTextAlignment))});
    }
}

DumpNode buildBase(const View& base, const EnvironmentValues& env, const InspectOptions& options) {
    DumpNode node;
    auto& attrs = node.attributes;
    if (const auto* text = base.as<TextNode>()) {
        node.kind = "Text";
        attrs.push_back({"", Value::string(resolveString(text->content, env))});
        if (const auto* key = std::get_if<LocalizedStringKey>(&text->content)) {
            attrs.push_back({"key", Value::string(key->key)});
            if (!key->arguments.empty())
                attrs.push_back({"arguments", symbol(argumentsText(key->arguments))});
        } else if (const auto* date = std::get_if<DateText>(&text->content)) {
            attrs.push_back({"date", symbol(dateText(date->date))});
            attrs.push_back({"dateStyle", symbol(date->style == DateStyle::time ? "time" : "relative")});
        } else if (const auto* timer = std::get_if<TimerText>(&text->content)) {
            attrs.push_back({"timerInterval", symbol(dateText(timer->start) + "..." + dateText(timer->end))});
            if (timer->pauseTime) attrs.push_back({"pauseTime", symbol(dateText(*timer->pauseTime))});
            attrs.push_back({"countsDown", Value::of(timer->countsDown)});
            attrs.push_back({"showsHours", Value::of(timer->showsHours)});
        }
        addTextAttributes(node, env);
    } else if (const auto* image = base.as<ImageNode>()) {
        node.kind = "Image";
        if (image->source == ImageSource::systemSymbol) {
            attrs.push_back({"systemName", Value::string(image->name)});
        } else {
            attrs.push_back({"", Value::string(image->name)});
        }
        if (image->resizable) attrs.push_back({"resizable", Value::of(true)});
        // Symbols are drawn as glyphs of the font in the foreground style; assets in their own colours.
        if (image->source == ImageSource::systemSymbol) {
            attrs.push_back({"font", symbol(describe(env.font))});
            attrs.push_back({"style", symbol(describe(env.foregroundStyle))});
        }
    } else if (const auto* shape = base.as<ShapeNode>()) {
        addShapeAttributes(node, shape->shape);
        const ShapeStyle style = shape->style.value_or(env.foregroundStyle);
        if (shape->paint == ShapePaint::fill) {
            attrs.push_back({"fill", symbol(describe(style))});
        } else {
            const StrokeStyle& s = shape->strokeStyle;
            attrs.push_back({"stroke", symbol(describe(style))});
            attrs.push_back({"lineWidth", number(s.lineWidth)});
            attrs.push_back({"lineCap", symbol(name(s.lineCap))});
            attrs.push_back({"lineJoin", symbol(name(s.lineJoin))});
            attrs.push_back({"miterLimit", number(s.miterLimit)});
            if (!s.dash.empty()) {
                std::string dash = "[";
                for (std::size_t i = 0; i < s.dash.size(); ++i)
                    dash += (i ? ", " : "") + formatNumber(s.dash[i]);
                attrs.push_back({"dash", symbol(dash + "]")});
            }
            if (s.dashPhase != 0) attrs.push_back({"dashPhase", number(s.dashPhase)});
        }
    } else if (const auto* color = base.as<ColorNode>()) {
        node.kind = "Color";
        attrs.push_back({"", symbol(color->color.hex())});
    } else if (const auto* gradient = base.as<LinearGradientNode>()) {
        node.kind = "LinearGradient";
        attrs.push_back({"", symbol(gradientArguments(gradient->gradient))});
    } else if (const auto* spacer = base.as<SpacerNode>()) {
        node.kind = "Spacer";
        if (spacer->minLength) attrs.push_back({"minLength", number(*spacer->minLength)});
    } else if (const auto* stack = base.as<StackNode>()) {
        switch (stack->axis) {
            case StackAxis::vertical:
                node.kind = "VStack";
                attrs.push_back({"alignment", symbol(name(stack->alignment.horizontal))});
                break;
            case StackAxis::horizontal:
                node.kind = "HStack";
                attrs.push_back({"alignment", symbol(name(stack->alignment.vertical))});
                break;
            case StackAxis::depth:
                node.kind = "ZStack";
                attrs.push_back({"alignment", symbol(describe(stack->alignment))});
                break;
        }
        if (stack->spacing) attrs.push_back({"spacing", number(*stack->spacing)});
    } else if (base.as<ForEachNode>()) {
        node.kind = "ForEach";
    } else if (base.as<GeometryReaderNode>()) {
        node.kind = "GeometryReader";
        if (options.geometrySize) {
            attrs.push_back({"size", symbol(formatNumber(options.geometrySize->width) + "x" +
                                            formatNumber(options.geometrySize->height))});
        } else {
            attrs.push_back({"content", symbol("deferred")});
        }
    } else if (const auto* component = base.as<ComponentNode>()) {
        node.kind = component->name;
        for (const ComponentField& field : component->fields)
            attrs.push_back({field.name, fieldValue(field.value)});
    } else {
        node.kind = "Empty";
    }
    const auto* forEach = base.as<ForEachNode>();
    const std::vector<View> contained = containedViews(base, options);
    for (std::size_t i = 0; i < contained.size(); ++i) {
        node.children.push_back(build(contained[i], env, options));
        if (forEach) node.children.back().id = forEach->id(i);
    }
    return node;
}

DumpModifier buildModifier(const Modifier& modifier, const EnvironmentValues& env,
                           const InspectOptions& options) {
    DumpModifier m;
    auto& attrs = m.attributes;
    const auto optionalNumber = [&](const char* label, const std::optional<double>& value) {
        if (value) attrs.push_back({label, number(*value)});
    };
    if (const auto* frame = modifier.as<FrameModifier>()) {
        m.name = "frame";
        optionalNumber("width", frame->width);
        optionalNumber("height", frame->height);
        attrs.push_back({"alignment", symbol(describe(frame->alignment))});
    } else if (const auto* flexible = modifier.as<FlexibleFrameModifier>()) {
        m.name = "frame";
        optionalNumber("minWidth", flexible->minWidth);
        optionalNumber("idealWidth", flexible->idealWidth);
        optionalNumber("maxWidth", flexible->maxWidth);
        optionalNumber("minHeight", flexible->minHeight);
        optionalNumber("idealHeight", flexible->idealHeight);
        optionalNumber("maxHeight", flexible->maxHeight);
        attrs.push_back({"alignment", symbol(describe(flexible->alignment))});
    } else if (const auto* padding = modifier.as<PaddingModifier>()) {
        m.name = "padding";
        attrs.push_back({"", symbol(edgesName(padding->edges))});
        attrs.push_back({"", number(padding->length)});
    } else if (const auto* aspect = modifier.as<AspectRatioModifier>()) {
        m.name = "aspectRatio";
        if (aspect->ratio) attrs.push_back({"", number(*aspect->ratio)});
        attrs.push_back({"contentMode", symbol(name(aspect->contentMode))});
    } else if (const auto* background = modifier.as<BackgroundModifier>()) {
        m.name = "background";
        attrs.push_back({"alignment", symbol(describe(background->alignment))});
        m.views.push_back(build(background->content, env, options));
    } else if (const auto* overlay = modifier.as<OverlayModifier>()) {
        m.name = "overlay";
        attrs.push_back({"alignment", symbol(describe(overlay->alignment))});
        m.views.push_back(build(overlay->content, env, options));
    } else if (const auto* styled = modifier.as<ShapeBackgroundModifier>()) {
        m.name = "background";
        attrs.push_back({"", symbol(describe(styled->style))});
        if (!styled->fillsBounds) attrs.push_back({"in", symbol(describe(styled->shape))});
    } else if (const auto* clipped = modifier.as<ClippedModifier>()) {
        m.name = "clipped";
        attrs.push_back({"antialiased", Value::of(clipped->antialiased)});
    } else if (const auto* clip = modifier.as<ClipShapeModifier>()) {
        m.name = "clipShape";
        attrs.push_back({"", symbol(describe(clip->shape))});
        attrs.push_back({"antialiased", Value::of(clip->antialiased)});
    } else if (const auto* mask = modifier.as<MaskModifier>()) {
        m.name = "mask";
        attrs.push_back({"alignment", symbol(describe(mask->alignment))});
        m.views.push_back(build(mask->mask, env, options));
    } else if (const auto* rotation = modifier.as<RotationEffectModifier>()) {
        m.name = "rotationEffect";
        attrs.push_back({"radians", number(rotation->radians)});
        attrs.push_back({"anchor", symbol(describe(rotation->anchor))});
    } else if (const auto* priority = modifier.as<LayoutPriorityModifier>()) {
        m.name = "layoutPriority";
        attrs.push_back({"", number(priority->priority)});
    } else if (const auto* font = modifier.as<FontModifier>()) {
        m.name = "font";
        attrs.push_back({"", symbol(describe(font->font))});
    } else if (const auto* style = modifier.as<ForegroundStyleModifier>()) {
        m.name = "foregroundStyle";
        attrs.push_back({"", symbol(describe(style->style))});
    } else if (const auto* lines = modifier.as<LineLimitModifier>()) {
        m.name = "lineLimit";
        attrs.push_back({"", lines->lines ? number(*lines->lines) : Value::nil()});
    } else if (const auto* scale = modifier.as<MinimumScaleFactorModifier>()) {
        m.name = "minimumScaleFactor";
        attrs.push_back({"", number(scale->factor)});
    } else if (const auto* alignment = modifier.as<MultilineTextAlignmentModifier>()) {
        m.name = "multilineTextAlignment";
        attrs.push_back({"", symbol(name(alignment->alignment))});
    } else if (const auto* locale = modifier.as<LocaleModifier>()) {
        m.name = "environment";
        attrs.push_back({"locale", symbol(locale->locale.identifier)});
    } else if (const auto* direction = modifier.as<LayoutDirectionModifier>()) {
        m.name = "environment";
        attrs.push_back({"layoutDirection", symbol(name(direction->layoutDirection))});
    } else if (const auto* label = modifier.as<AccessibilityLabelModifier>()) {
        m.name = "accessibilityLabel";
        attrs.push_back({"", Value::string(resolveString(label->label, env))});
    } else if (const auto* hidden = modifier.as<AccessibilityHiddenModifier>()) {
        m.name = "accessibilityHidden";
        attrs.push_back({"", Value::of(hidden->hidden)});
    } else if (const auto* element = modifier.as<AccessibilityElementModifier>()) {
        m.name = "accessibilityElement";
        attrs.push_back({"children", symbol(name(element->children))});
    } else if (const auto* url = modifier.as<WidgetURLModifier>()) {
        m.name = "widgetURL";
        attrs.push_back({"", url->url ? Value::string(url->url->absoluteString()) : Value::nil()});
    } else if (const auto* tint = modifier.as<ActivityBackgroundTintModifier>()) {
        m.name = "activityBackgroundTint";
        attrs.push_back({"", tint->tint ? symbol(tint->tint->hex()) : Value::nil()});
    } else if (const auto* action = modifier.as<ActivitySystemActionForegroundColorModifier>()) {
        m.name = "activitySystemActionForegroundColor";
        attrs.push_back({"", action->color ? symbol(action->color->hex()) : Value::nil()});
    }
    return m;
}

DumpNode build(const View& view, const EnvironmentValues& environment, const InspectOptions& options) {
    const PeeledView peeled = peel(view);
    const ModifierEnvironments env = environments(peeled, environment);
    DumpNode node = buildBase(peeled.base, env.atBase, options);
    for (std::size_t i = 0; i < peeled.modifiers.size(); ++i) {
        node.modifiers.push_back(buildModifier(*peeled.modifiers[i], env.atModifier[i], options));
    }
    return node;
}

// Text form.

std::string valueText(const Value& value) {
    switch (value.kind) {
        case Value::Kind::string:
            return quoted(value.text);
        case Value::Kind::symbol:
            return value.text;
        case Value::Kind::number:
            return formatNumber(value.number);
        case Value::Kind::boolean:
            return value.boolean ? "true" : "false";
        case Value::Kind::nil:
            return "nil";
    }
    return "nil";
}

std::string attributesText(const std::vector<Attribute>& attributes) {
    std::string text;
    for (const Attribute& attribute : attributes) {
        if (!text.empty()) text += ", ";
        if (!attribute.name.empty()) text += attribute.name + ": ";
        text += valueText(attribute.value);
    }
    return text;
}

void writeText(const DumpNode& node, int depth, std::string& out) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out += indent;
    if (node.id) out += quoted(*node.id) + ": ";
    out += node.kind;
    if (!node.attributes.empty()) out += "(" + attributesText(node.attributes) + ")";
    out += "\n";
    for (const DumpModifier& modifier : node.modifiers) {
        out += indent + "  ." + modifier.name + "(" + attributesText(modifier.attributes) + ")\n";
        for (const DumpNode& view : modifier.views) writeText(view, depth + 2, out);
    }
    for (const DumpNode& child : node.children) writeText(child, depth + 1, out);
}

// JSON form.

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// The shortest digits that read back as the same double, so tools see the exact value.
std::string exactNumber(double value) {
    char buffer[32];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

std::string valueJSON(const Value& value) {
    switch (value.kind) {
        case Value::Kind::string:
        case Value::Kind::symbol:
            return jsonString(value.text);
        case Value::Kind::number:
            // JSON has no infinity; it travels as the word a dump shows.
            return std::isfinite(value.number) ? exactNumber(value.number)
                                               : jsonString(formatNumber(value.number));
        case Value::Kind::boolean:
            return value.boolean ? "true" : "false";
        case Value::Kind::nil:
            return "null";
    }
    return "null";
}

// Positional attributes have no name of their own: the first is "value", later ones "value2", ...
std::string attributesJSON(const std::vector<Attribute>& attributes) {
    std::string out = "{";
    int positional = 0;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        std::string key = attributes[i].name;
        if (key.empty()) key = ++positional == 1 ? "value" : "value" + std::to_string(positional);
        if (i) out += ",";
        out += jsonString(key) + ":" + valueJSON(attributes[i].value);
    }
    return out + "}";
}

void writeJSON(const DumpNode& node, std::string& out) {
    out += "{\"kind\":" + jsonString(node.kind);
    if (node.id) out += ",\"id\":" + jsonString(*node.id);
    out += ",\"attributes\":" + attributesJSON(node.attributes);
    out += ",\"modifiers\":[";
    for (std::size_t i = 0; i < node.modifiers.size(); ++i) {
        const DumpModifier& modifier = node.modifiers[i];
        if (i) out += ",";
        out += "{\"name\":" + jsonString(modifier.name) +
               ",\"attributes\":" + attributesJSON(modifier.attributes);
        if (!modifier.views.empty()) {
            out += ",\"views\":[";
            for (std::size_t v = 0; v < modifier.views.size(); ++v) {
                if (v) out += ",";
                writeJSON(modifier.views[v], out);
            }
            out += "]";
        }
        out += "}";
    }
    out += "],\"children\":[";
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        if (i) out += ",";
        writeJSON(node.children[i], out);
    }
    out += "]}";
}

}  // namespace

std::string formatNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "infinity" : "-infinity";
    if (value == 0) return "0";  // also for -0
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

std::string describe(const Font& font) {
    std::string text = "system(" + formatNumber(font.size);
    if (font.weightSet) text += std::string(", ") + toString(font.weight);
    if (font.design != Font::Design::standard) text += std::string(", ") + toString(font.design);
    text += ")";
    if (font.monospacedDigits) text += ".monospacedDigit()";
    return text;
}

std::string describe(UnitPoint point) {
    const std::pair<UnitPoint, const char*> named[] = {{UnitPoint::topLeading(), "topLeading"},
                                                       {UnitPoint::top(), "top"},
                                                       {UnitPoint::topTrailing(), "topTrailing"},
                                                       {UnitPoint::leading(), "leading"},
                                                       {UnitPoint::center(), "center"},
                                                       {UnitPoint::trailing(), "trailing"},
                                                       {UnitPoint::bottomLeading(), "bottomLeading"},
                                                       {UnitPoint::bottom(), "bottom"},
                                                       {UnitPoint::bottomTrailing(), "bottomTrailing"}};
    for (const auto& [p, label] : named) {
        if (p == point) return label;
    }
    return "(" + formatNumber(point.x) + ", " + formatNumber(point.y) + ")";
}

std::string describe(Alignment alignment) {
    const std::string h = name(alignment.horizontal);
    const std::string v = name(alignment.vertical);
    if (alignment.vertical == VerticalAlignment::center) return h;
    if (alignment.horizontal == HorizontalAlignment::center) return v;
    if (alignment.vertical == VerticalAlignment::top || alignment.vertical == VerticalAlignment::bottom) {
        return v + capitalized(h);
    }
    return h + capitalized(v);
}

std::string describe(const ShapeStyle& style) {
    if (const auto* color = style.color()) return color->hex();
    return "LinearGradient(" + gradientArguments(*style.linearGradient()) + ")";
}

std::string describe(const Shape& shape) {
    std::string text = name(shape.kind);
    if (shape.kind == ShapeKind::roundedRectangle) {
        text += "(cornerRadius: " + formatNumber(shape.cornerRadius) + ", style: " + name(shape.style) + ")";
    } else if (shape.kind == ShapeKind::capsule) {
        text += std::string("(style: ") + name(shape.style) + ")";
    } else {
        text += "()";
    }
    if (shape.trimmed()) {
        text += ".trim(from: " + formatNumber(shape.trimFrom) + ", to: " + formatNumber(shape.trimTo) + ")";
    }
    return text;
}

std::string dumpTree(const View& root, const EnvironmentValues& environment, const InspectOptions& options) {
    std::string out;
    writeText(build(root, environment, options), 0, out);
    return out;
}

std::string dumpTreeJSON(const View& root, const EnvironmentValues& environment,
                         const InspectOptions& options) {
    std::string out;
    writeJSON(build(root, environment, options), out);
    return out + "\n";
}

}  // namespace ui
