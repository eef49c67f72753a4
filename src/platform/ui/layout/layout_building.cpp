#include "platform/ui/layout/layout_engine_internal.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/layout/small_vector.hpp"
#include "platform/ui/modifier.hpp"
#include "platform/ui/paint/symbols.hpp"
#include "platform/ui/text_resolution.hpp"
#include "platform/ui/tree_walk.hpp"
#include "platform/ui/view_node.hpp"

namespace ui::detail {

// Every cell of a strip sets the same fonts and colours on the same environment: an equal one made
// lately from the same parent is shared. Only the last few are compared, so that a parent with many
// different children costs no scan over them all.
const EnvironmentValues* Engine::derived(const EnvironmentValues* parent, EnvironmentValues values) {
    constexpr std::size_t kCompared = 8;
    std::vector<const EnvironmentValues*>& made = derivedEnvs_[parent];
    const std::size_t from = made.size() > kCompared ? made.size() - kCompared : 0;
    for (std::size_t i = made.size(); i-- > from;) {
        if (*made[i] == values) return made[i];
    }
    envs_.push_back(std::move(values));
    made.push_back(&envs_.back());
    return &envs_.back();
}

namespace {

// The element a modifier wraps its view in; none for those that take no place (environment,
// accessibility, presentation settings, layoutPriority).
std::optional<ElementKind> wrapperKind(const Modifier& m) {
    if (m.as<FrameModifier>()) return ElementKind::frame;
    if (m.as<FlexibleFrameModifier>()) return ElementKind::flexibleFrame;
    if (m.as<PaddingModifier>()) return ElementKind::padding;
    if (m.as<AspectRatioModifier>()) return ElementKind::aspectRatio;
    if (m.as<BackgroundModifier>() || m.as<ShapeBackgroundModifier>()) return ElementKind::background;
    if (m.as<OverlayModifier>()) return ElementKind::overlay;
    if (m.as<ClippedModifier>() || m.as<ClipShapeModifier>()) return ElementKind::clip;
    if (m.as<MaskModifier>()) return ElementKind::mask;
    if (m.as<RotationEffectModifier>()) return ElementKind::rotation;
    return std::nullopt;
}

}  // namespace

// Whether build() makes of the view what isEmpty() finds empty, told from the view alone.
bool buildsNothing(const View& view) {
    const PeeledView peeled = peel(view);
    for (const Modifier* m : peeled.modifiers) {
        if (wrapperKind(*m)) return false;
    }
    if (const auto* component = peeled.base.as<ComponentNode>()) return buildsNothing(component->body);
    return peeled.base.kind() == ViewKind::empty;
}

Element* Engine::build(const View& view, const EnvironmentValues* env, std::optional<StackAxis> axis) {
    const PeeledView peeled = peel(view);
    // The outer modifiers set the environment first; each wrapper sees what reaches it.
    SmallVector<const EnvironmentValues*, 8> at(peeled.modifiers.size(), env);
    const EnvironmentValues* current = env;
    for (std::size_t i = peeled.modifiers.size(); i-- > 0;) {
        at[i] = current;
        if (isEnvironmentModifier(*peeled.modifiers[i])) {
            current = derived(current, current->applying(*peeled.modifiers[i]));
        }
    }
    Element* inner = buildBase(peeled.base, current, axis);

    // Rebuild the chain of modified views so that each wrapper keeps its own for the dump.
    SmallVector<View, 8> modified(peeled.modifiers.size());
    {
        View v = view;
        for (std::size_t i = peeled.modifiers.size(); i-- > 0;) {
            modified[i] = v;
            v = v.as<ModifiedNode>()->content;
        }
    }
    for (std::size_t i = 0; i < peeled.modifiers.size(); ++i) {
        const Modifier& m = *peeled.modifiers[i];
        const EnvironmentValues* menv = at[i];
        if (const auto* lp = m.as<LayoutPriorityModifier>()) {
            inner->priority = lp->priority;  // the outermost setting wins
            continue;
        }
        const std::optional<ElementKind> kind = wrapperKind(m);
        if (!kind) continue;
        Element* attached = nullptr;
        if (const auto* b = m.as<BackgroundModifier>()) {
            attached = build(b->content, menv, std::nullopt);
        } else if (const auto* o = m.as<OverlayModifier>()) {
            attached = build(o->content, menv, std::nullopt);
        } else if (const auto* sb = m.as<ShapeBackgroundModifier>()) {
            attached = make(ElementKind::shape, menv, modified[i]);
            attached->paint = std::make_unique<const LaidOutShape>(
                LaidOutShape{sb->shape, ShapePaint::fill, sb->style, {}});
        } else if (const auto* mk = m.as<MaskModifier>()) {
            attached = build(mk->mask, menv, std::nullopt);
        }
        Element* wrapper = make(*kind, menv, modified[i]);
        wrapper->modifier = &m;
        wrapper->axis = axis;
        wrapper->children.push_back(inner);
        if (attached) wrapper->children.push_back(attached);
        inner = wrapper;
    }
    return inner;
}

Element* Engine::buildBase(const View& base, const EnvironmentValues* env, std::optional<StackAxis> axis) {
    Element* e = nullptr;
    if (const auto* text = base.as<TextNode>()) {
        e = make(ElementKind::text, env, base);
        e->string = resolveString(text->content, *env);
    } else if (const auto* image = base.as<ImageNode>()) {
        if (image->source == ImageSource::asset) {
            e = make(ElementKind::image, env, base);
            if (context_.images) {
                if (std::optional<CatalogImage> found = context_.images->image(image->name)) {
                    e->asset = std::make_unique<const CatalogImage>(std::move(*found));
                }
            }
        } else {
            e = make(ElementKind::symbol, env, base);
            e->symbol = findSymbol(image->name);
        }
    } else if (const auto* shape = base.as<ShapeNode>()) {
        e = make(ElementKind::shape, env, base);
        e->paint = std::make_unique<const LaidOutShape>(LaidOutShape{
            shape->shape, shape->paint, shape->style.value_or(env->foregroundStyle), shape->strokeStyle});
    } else if (const auto* color = base.as<ColorNode>()) {
        e = make(ElementKind::color, env, base);
        e->paint = std::make_unique<const LaidOutShape>(
            LaidOutShape{Rectangle(), ShapePaint::fill, color->color, {}});
    } else if (const auto* gradient = base.as<LinearGradientNode>()) {
        e = make(ElementKind::gradient, env, base);
        e->paint = std::make_unique<const LaidOutShape>(
            LaidOutShape{Rectangle(), ShapePaint::fill, gradient->gradient, {}});
    } else if (base.as<SpacerNode>()) {
        e = make(ElementKind::spacer, env, base);
    } else if (const auto* stack = base.as<StackNode>()) {
        e = make(ElementKind::stack, env, base);
        const std::optional<StackAxis> inner =
            stack->axis == StackAxis::depth ? std::nullopt : std::optional<StackAxis>(stack->axis);
        buildStackChildren(e, stack->children, env, inner);
    } else if (base.as<ForEachNode>()) {
        // Outside a stack the elements of a ForEach stack up vertically, as at the root of a body.
        e = make(ElementKind::stack, env, base);
        buildStackChildren(e, {base}, env, StackAxis::vertical);
    } else if (base.as<GeometryReaderNode>()) {
        e = make(ElementKind::reader, env, base);  // its content is built when its size is known
    } else if (const auto* component = base.as<ComponentNode>()) {
        e = make(ElementKind::component, env, base);
        e->children.push_back(build(component->body, env, axis));
    } else {
        e = make(ElementKind::empty, env, base);
    }
    e->axis = axis;
    return e;
}

}  // namespace ui::detail
