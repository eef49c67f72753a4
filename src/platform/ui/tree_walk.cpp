#include "platform/ui/tree_walk.hpp"

#include <algorithm>

#include "platform/ui/modifier.hpp"

namespace ui {

PeeledView peel(const View& view) {
    PeeledView peeled{view, {}};
    while (const auto* modified = peeled.base.as<ModifiedNode>()) {
        peeled.modifiers.push_back(&modified->modifier);
        peeled.base = modified->content;
    }
    std::reverse(peeled.modifiers.begin(), peeled.modifiers.end());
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
