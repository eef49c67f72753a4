#include "platform/ui/accessibility.hpp"

#include <cctype>
#include <optional>
#include <vector>

#include "platform/ui/modifier.hpp"
#include "platform/ui/text_resolution.hpp"
#include "platform/ui/view_node.hpp"

namespace ui {

namespace {

using Elements = std::vector<AccessibilityElement>;

std::string symbolLabel(const std::string& name) {
    std::string label = name.substr(0, name.find('.'));
    if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    return label;
}

Elements collect(const View& view, const EnvironmentValues& environment, const InspectOptions& options);

Elements baseElements(const View& base, const EnvironmentValues& env, const InspectOptions& options) {
    if (const auto* text = base.as<TextNode>()) return {{resolveString(text->content, env)}};
    if (const auto* image = base.as<ImageNode>()) {
        return {{image->source == ImageSource::systemSymbol ? symbolLabel(image->name) : image->name}};
    }
    Elements elements;
    if (const auto* forEach = base.as<ForEachNode>()) {
        // One element at a time, so that a long list is never held whole.
        for (std::size_t i = 0; i < forEach->count; ++i) {
            for (AccessibilityElement& element : collect(forEach->element(i), env, options))
                elements.push_back(std::move(element));
        }
        return elements;
    }
    for (const View& child : containedViews(base, options)) {
        for (AccessibilityElement& element : collect(child, env, options))
            elements.push_back(std::move(element));
    }
    return elements;
}

// Whether the environment at the modifier is read: by the views it attaches, or by its label.
bool readsEnvironment(const Modifier& modifier) {
    return modifier.as<BackgroundModifier>() || modifier.as<OverlayModifier>() ||
           modifier.as<AccessibilityLabelModifier>();
}

Elements collect(const View& view, const EnvironmentValues& environment, const InspectOptions& options) {
    const PeeledView peeled = peel(view);
    // The environment at each modifier that reads it, and at the base. Outer modifiers apply first;
    // only those that set values make a new one, as a long list has many modifiers and few of them do.
    std::vector<std::optional<EnvironmentValues>> atModifier(peeled.modifiers.size());
    std::optional<EnvironmentValues> changed;
    for (std::size_t i = peeled.modifiers.size(); i-- > 0;) {
        const Modifier& modifier = *peeled.modifiers[i];
        if (readsEnvironment(modifier)) atModifier[i] = changed ? *changed : environment;
        if (isEnvironmentModifier(modifier)) changed = (changed ? *changed : environment).applying(modifier);
    }
    Elements elements = baseElements(peeled.base, changed ? *changed : environment, options);
    for (std::size_t i = 0; i < peeled.modifiers.size(); ++i) {
        const Modifier& modifier = *peeled.modifiers[i];
        if (const auto* background = modifier.as<BackgroundModifier>()) {
            Elements behind = collect(background->content, *atModifier[i], options);
            elements.insert(elements.begin(), behind.begin(), behind.end());
        } else if (const auto* overlay = modifier.as<OverlayModifier>()) {
            Elements front = collect(overlay->content, *atModifier[i], options);
            elements.insert(elements.end(), front.begin(), front.end());
        } else if (const auto* hidden = modifier.as<AccessibilityHiddenModifier>()) {
            if (hidden->hidden) elements.clear();
        } else if (const auto* label = modifier.as<AccessibilityLabelModifier>()) {
            const std::string text = resolveString(label->label, *atModifier[i]);
            if (elements.empty()) elements.push_back({text});
            for (AccessibilityElement& element : elements) element.label = text;
        } else if (const auto* element = modifier.as<AccessibilityElementModifier>()) {
            if (element->children == AccessibilityChildren::combine) {
                std::string joined;
                for (const AccessibilityElement& child : elements) {
                    if (child.label.empty()) continue;
                    if (!joined.empty()) joined += ", ";
                    joined += child.label;
                }
                elements = {{joined}};
            } else if (element->children == AccessibilityChildren::ignore) {
                elements = {{""}};
            }
        }
    }
    return elements;
}

}  // namespace

std::vector<AccessibilityElement> accessibilityElements(const View& root,
                                                        const EnvironmentValues& environment,
                                                        const InspectOptions& options) {
    Elements elements;
    for (AccessibilityElement& element : collect(root, environment, options)) {
        if (!element.label.empty()) elements.push_back(std::move(element));
    }
    return elements;
}

}  // namespace ui
