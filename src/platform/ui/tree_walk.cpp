#include "platform/ui/tree_walk.hpp"

#include <algorithm>

#include "platform/ui/modifier.hpp"

namespace ui {

PeeledView peel(const View& view) {
    // Walked by address, twice: once to count, once to fill from the inside out, so that peeling takes
    // one allocation and one copy of a view however many modifiers there are.
    std::size_t depth = 0;
    const View* base = &view;
    while (const auto* modified = base->as<ModifiedNode>()) {
        ++depth;
        base = &modified->content;
    }
    PeeledView peeled{*base, std::vector<const Modifier*>(depth)};
    const View* at = &view;
    for (std::size_t i = depth; i-- > 0;) {
        const auto* modified = at->as<ModifiedNode>();
        peeled.modifiers[i] = &modified->modifier;
        at = &modified->content;
    }
    return peeled;
}

ModifierEnvironments environments(const PeeledView& peeled, const EnvironmentValues& outside) {
    ModifierEnvironments result{std::vector<EnvironmentValues>(peeled.modifiers.size(), outside), outside};
    EnvironmentValues current = outside;
    for (std::size_t i = peeled.modifiers.size(); i-- > 0;) {
        result.atModifier[i] = current;
        current = current.applying(*peeled.modifiers[i]);
    }
    result.atBase = current;
    return result;
}

std::vector<View> containedViews(const View& base, const InspectOptions& options) {
    if (const auto* stack = base.as<StackNode>()) return stack->children;
    if (const auto* forEach = base.as<ForEachNode>()) return forEach->elements();
    if (const auto* component = base.as<ComponentNode>()) return {component->body};
    if (const auto* reader = base.as<GeometryReaderNode>()) {
        if (options.geometrySize) return {reader->content(GeometryProxy{*options.geometrySize})};
    }
    return {};
}

void walkTree(const View& view, const EnvironmentValues& environment, const InspectOptions& options,
              const std::function<void(const View& base, const EnvironmentValues& environment)>& visit) {
    const PeeledView peeled = peel(view);
    const ModifierEnvironments env = environments(peeled, environment);
    // In drawing order: the outermost background first, then the base, then overlays from the innermost.
    for (std::size_t i = peeled.modifiers.size(); i-- > 0;) {
        if (const auto* background = peeled.modifiers[i]->as<BackgroundModifier>()) {
            walkTree(background->content, env.atModifier[i], options, visit);
        }
    }
    visit(peeled.base, env.atBase);
    if (const auto* forEach = peeled.base.as<ForEachNode>()) {
        for (std::size_t i = 0; i < forEach->count; ++i)
            walkTree(forEach->element(i), env.atBase, options, visit);
    } else {
        for (const View& child : containedViews(peeled.base, options))
            walkTree(child, env.atBase, options, visit);
    }
    for (std::size_t i = 0; i < peeled.modifiers.size(); ++i) {
        if (const auto* overlay = peeled.modifiers[i]->as<OverlayModifier>()) {
            walkTree(overlay->content, env.atModifier[i], options, visit);
        }
    }
}

}  // namespace ui
