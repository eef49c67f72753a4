#include "platform/ui/layout/layout_engine.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/layout/layout_engine_internal.hpp"
#include "platform/ui/modifier.hpp"
#include "platform/ui/paint/symbols.hpp"
#include "platform/ui/view_node.hpp"

namespace ui {

namespace detail {

namespace {

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

Size Engine::imageSize(const Element* e, ProposedSize p) const {
    Size natural;
    bool resizable = e->view.as<ImageNode>()->resizable;
    if (e->kind == ElementKind::image) {
        if (e->asset) natural = e->asset->pointSize;
    } else if (e->symbol) {
        natural = symbolMetrics(*e->symbol, e->env->font).size;
    }
    if (!resizable) return natural;
    return Size{p.width.valueOr(natural.width), p.height.valueOr(natural.height)};
}

Size Engine::measure(Element* e, ProposedSize p) {
    switch (e->kind) {
        case ElementKind::empty:
            return {};
        case ElementKind::text:
            return measuredText(e, p).size;
        case ElementKind::image:
        case ElementKind::symbol:
            return imageSize(e, p);
        case ElementKind::shape:
        case ElementKind::color:
        case ElementKind::gradient:
        case ElementKind::reader:
            return Size{p.width.valueOr(kDefaultFlexibleLength), p.height.valueOr(kDefaultFlexibleLength)};
        case ElementKind::spacer: {
            const auto* spacer = e->view.as<SpacerNode>();
            const double least = spacer->minLength.value_or(kDefaultSpacerMinLength);
            auto grow = [&](ProposedDimension d) { return std::max(least, d.valueOr(least)); };
            if (!e->axis) return Size{grow(p.width), grow(p.height)};
            // Along its stack only; across it takes no room.
            return *e->axis == StackAxis::horizontal ? Size{grow(p.width), 0} : Size{0, grow(p.height)};
        }
        case ElementKind::deferred:
            return whileBuilt(e, [&](Element* child) { return size(child, p); });
        default:
            return arrange(e, p).size;
    }
}

std::string Engine::path() const {
    std::string out;
    for (const std::string& name : components_) {
        if (!out.empty()) out += " > ";
        out += name;
    }
    return out;
}

TextRecord Engine::textRecord(const Element* e, const TextLayout& layout, Rect frame,
                              const TextLayout* natural, std::optional<double> offered) const {
    TextRecord r;
    r.path = path();
    r.text = e->string;
    r.shown = layout.shownText;
    r.scale = layout.scale;
    r.truncated = layout.truncated;
    r.font = e->env->font;
    r.minimumScaleFactor = e->env->minimumScaleFactor;
    r.lineLimit = e->env->lineLimit;
    r.style = e->env->foregroundStyle;
    r.frame = frame;
    r.missingCharacters = layout.missingCharacters;
    r.face = std::string(layout.face);
    r.widthError = layout.widthError;
    r.mostlyDigits = layout.mostlyDigits;
    // The room of a text that is one line at its own size.
    if (natural && offered && natural->lines.size() == 1 && !natural->partial) {
        r.offeredWidth = *offered;
        r.room = *offered - natural->size.width;
    }
    return r;
}

namespace {

const char* kindName(const Element* e) {
    switch (e->kind) {
        case ElementKind::empty:
            return "Empty";
        case ElementKind::text:
            return "Text";
        case ElementKind::image:
            return "Image";
        case ElementKind::symbol:
            return "Image";
        case ElementKind::shape:
            return "Shape";
        case ElementKind::color:
            return "Color";
        case ElementKind::gradient:
            return "LinearGradient";
        case ElementKind::spacer:
            return "Spacer";
        case ElementKind::stack: {
            const auto* stack = e->view.as<StackNode>();
            if (!stack) return "ForEach";
            return stack->axis == StackAxis::horizontal ? "HStack"
                   : stack->axis == StackAxis::vertical ? "VStack"
                                                        : "ZStack";
        }
        case ElementKind::reader:
            return "GeometryReader";
        case ElementKind::component:
            return "Component";
        case ElementKind::frame:
        case ElementKind::flexibleFrame:
            return "frame";
        case ElementKind::padding:
            return "padding";
        case ElementKind::aspectRatio:
            return "aspectRatio";
        case ElementKind::background:
            return "background";
        case ElementKind::overlay:
            return "overlay";
        case ElementKind::clip:
            return e->modifier->as<ClippedModifier>() ? "clipped" : "clipShape";
        case ElementKind::mask:
            return "mask";
        case ElementKind::rotation:
            return "rotationEffect";
        case ElementKind::deferred:
            return "ForEach";
    }
    return "";
}

LayoutKind layoutKind(ElementKind kind) {
    switch (kind) {
        case ElementKind::empty:
            return LayoutKind::empty;
        case ElementKind::text:
            return LayoutKind::text;
        case ElementKind::image:
            return LayoutKind::image;
        case ElementKind::symbol:
            return LayoutKind::symbol;
        case ElementKind::shape:
            return LayoutKind::shape;
        case ElementKind::color:
            return LayoutKind::color;
        case ElementKind::gradient:
            return LayoutKind::linearGradient;
        case ElementKind::spacer:
            return LayoutKind::spacer;
        case ElementKind::stack:
            return LayoutKind::stack;
        case ElementKind::reader:
            return LayoutKind::geometryReader;
        case ElementKind::component:
            return LayoutKind::component;
        case ElementKind::frame:
        case ElementKind::flexibleFrame:
            return LayoutKind::frame;
        case ElementKind::padding:
            return LayoutKind::padding;
        case ElementKind::aspectRatio:
            return LayoutKind::aspectRatio;
        case ElementKind::background:
        case ElementKind::overlay:
            return LayoutKind::decoration;
        case ElementKind::clip:
            return LayoutKind::clip;
        case ElementKind::mask:
            return LayoutKind::mask;
        case ElementKind::rotation:
            return LayoutKind::rotation;
        case ElementKind::deferred:
            return LayoutKind::empty;
    }
    return LayoutKind::empty;
}

}  // namespace

LayoutNode Engine::place(Element* e, ProposedSize p, Point origin, ChildRole role) {
    LayoutNode node;
    node.kind = layoutKind(e->kind);
    node.role = role;
    node.source = e->view;
    node.layoutDirection = e->env->layoutDirection;
    if (e->kind == ElementKind::component) {
        node.name = e->view.as<ComponentNode>()->name;
    } else {
        node.name = kindName(e);
    }

    if (e->kind == ElementKind::text) {
        const TextLayout& natural = naturalText(e);
        TextLayout layout =
            !p.width.isFinite() || (*p.width.value() >= natural.size.width && !natural.partial)
                ? drawnNaturalText(e)
                : shaped(e->string, textStyle(e, p), true);
        node.frame = Rect{origin, layout.size};
        const TextRecord record =
            textRecord(e, layout, node.frame, &natural,
                       p.width.isFinite() ? std::optional<double>(*p.width.value()) : std::nullopt);
        records.texts.push_back(record);
        if (layout.shrank()) records.shrinks.push_back(record);
        if (layout.truncated) records.cuts.push_back(record);
        if (layout.droppedControls) records.controls.push_back(record);
        if (!record.missingCharacters.empty()) records.missingGlyphs.push_back(record);
        node.text =
            LaidOutText{e->string,         std::move(layout),         e->env->font, e->env->foregroundStyle,
                        e->env->lineLimit, e->env->minimumScaleFactor};
        return node;
    }

    const Arrangement a = arrange(e, p);
    node.frame = Rect{origin, Size{finiteOr(a.size.width, 0), finiteOr(a.size.height, 0)}};

    switch (e->kind) {
        case ElementKind::image:
        case ElementKind::symbol: {
            const auto* image = e->view.as<ImageNode>();
            const bool found = e->kind == ElementKind::image ? e->asset != nullptr : e->symbol != nullptr;
            node.image = LaidOutImage{image->source,
                                      image->name,
                                      image->resizable,
                                      found,
                                      e->asset ? e->asset->asset : nullptr,
                                      e->env->foregroundStyle};
            if (!found) {
                auto& list = e->kind == ElementKind::image ? records.missingImages : records.unknownSymbols;
                list.push_back(NameRecord{path(), image->name});
            }
            return node;
        }
        case ElementKind::shape:
        case ElementKind::color:
        case ElementKind::gradient:
            node.shape = *e->paint;
            return node;
        case ElementKind::clip:
            if (const auto* c = e->modifier->as<ClipShapeModifier>()) {
                node.clip = LaidOutClip{c->shape, c->antialiased};
            } else {
                node.clip = LaidOutClip{Rectangle(), e->modifier->as<ClippedModifier>()->antialiased};
            }
            break;
        case ElementKind::rotation: {
            const auto* r = e->modifier->as<RotationEffectModifier>();
            node.rotation = r->radians;
            node.rotationAnchor = Point{node.frame.minX() + r->anchor.x * node.frame.size.width,
                                        node.frame.minY() + r->anchor.y * node.frame.size.height};
            break;
        }
        case ElementKind::reader: {
            // The content is built for the size the reader got and placed at its top leading corner.
            const auto* reader = e->view.as<GeometryReaderNode>();
            Element* content = build(reader->content(GeometryProxy{node.frame.size}), e->env, std::nullopt);
            const ProposedSize q = ProposedSize::exactly(node.frame.size);
            const Size s = size(content, q);
            const Point at{origin.x + (rtl(e) ? node.frame.size.width - s.width : 0), origin.y};
            node.children.push_back(place(content, q, at, ChildRole::content));
            return node;
        }
        default:
            break;
    }

    if (e->kind == ElementKind::component) components_.push_back(node.name);
    if (e->kind == ElementKind::rotation) ++rotations_;
    std::vector<LayoutNode> children;
    for (std::size_t i = 0; i < e->children.size(); ++i) {
        ChildRole childRole = ChildRole::content;
        if (i == 1 && e->kind != ElementKind::stack) {
            childRole = e->kind == ElementKind::background ? ChildRole::background
                        : e->kind == ElementKind::overlay  ? ChildRole::overlay
                                                           : ChildRole::mask;
        }
        const Point at{origin.x + a.offsets[i].x, origin.y + a.offsets[i].y};
        if (e->kind == ElementKind::stack) {
            const Size s = size(e->children[i], a.proposals[i]);
            const Rect frame{at, Size{finiteOr(s.width, 0), finiteOr(s.height, 0)}};
            if (outOfSight(frame)) {
                skip(e->children[i], frame);
                continue;
            }
            if (e->children[i]->kind == ElementKind::deferred) {
                // Drawn, so built for good.
                children.push_back(place(buildDeferred(e->children[i]), a.proposals[i], at, childRole));
                continue;
            }
        }
        children.push_back(place(e->children[i], a.proposals[i], at, childRole));
    }
    if (e->kind == ElementKind::component) components_.pop_back();
    if (e->kind == ElementKind::rotation) --rotations_;
    // Drawing order: a background goes behind the content.
    if (e->kind == ElementKind::background && children.size() == 2) std::swap(children[0], children[1]);
    node.children = std::move(children);
    return node;
}

}  // namespace detail

namespace {

thread_local LayoutKept lastKept;

}  // namespace

using detail::Element;
using detail::Engine;
using detail::finiteOr;

LayoutKept lastLayoutKeptOnThisThread() {
    return lastKept;
}

// The root's frame is the image drawn: nothing outside it can be seen.
static Rect visibleArea(Size root, Point origin) {
    return Rect{origin, Size{finiteOr(root.width, 0), finiteOr(root.height, 0)}};
}

// The fonts of the default library, or the reason they could not be read: a layout without fonts
// cannot measure a single text.
static std::shared_ptr<const FontLibrary> standardFonts() {
    const auto& loaded = FontLibrary::shared();
    if (!loaded.library) throw std::runtime_error("cannot lay out text: " + loaded.error);
    return loaded.library;
}

const LayoutContext& LayoutContext::standard() {
    static const TextEngine engine(standardFonts());
    static const ImageCatalog images;
    static const LayoutContext context{&engine, &images, {}};
    return context;
}

LayoutResult layoutView(const View& view, ProposedSize proposal, const EnvironmentValues& environment,
                        const LayoutContext& context, Point origin) {
    Engine engine(context, environment);
    Element* root = engine.build(view);
    engine.setVisibleArea(visibleArea(engine.size(root, proposal), origin));
    LayoutResult result;
    result.root = engine.place(root, proposal, origin, ChildRole::content);
    result.records = std::move(engine.records);
    lastKept = engine.kept();
    return result;
}

LayoutResult layoutView(const View& view, ProposedSize probe, const std::function<ProposedSize(Size)>& choose,
                        const EnvironmentValues& environment, const LayoutContext& context, Point origin) {
    Engine engine(context, environment);
    Element* root = engine.build(view);
    const ProposedSize proposal = choose(engine.size(root, probe));
    engine.setVisibleArea(visibleArea(engine.size(root, proposal), origin));
    LayoutResult result;
    result.root = engine.place(root, proposal, origin, ChildRole::content);
    result.records = std::move(engine.records);
    lastKept = engine.kept();
    return result;
}

Size sizeThatFits(const View& view, ProposedSize proposal, const EnvironmentValues& environment,
                  const LayoutContext& context) {
    Engine engine(context, environment);
    return engine.size(engine.build(view), proposal);
}

}  // namespace ui
