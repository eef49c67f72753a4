#include "platform/ui/query.hpp"

#include "platform/ui/text_resolution.hpp"

namespace ui {

std::vector<FoundComponent> findComponents(const View& root, std::string_view name,
                                           const EnvironmentValues& environment,
                                           const InspectOptions& options) {
    std::vector<FoundComponent> found;
    walkTree(root, environment, options, [&](const View& base, const EnvironmentValues& env) {
        const auto* component = base.as<ComponentNode>();
        if (component && component->name == name) found.push_back(FoundComponent{component, base, env});
    });
    return found;
}

std::optional<FoundComponent> findComponent(const View& root, std::string_view name,
                                            const EnvironmentValues& environment,
                                            const InspectOptions& options) {
    std::vector<FoundComponent> found = findComponents(root, name, environment, options);
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::vector<ResolvedText> findTexts(const View& root, const EnvironmentValues& environment,
                                    const InspectOptions& options) {
    std::vector<ResolvedText> texts;
    walkTree(root, environment, options, [&](const View& base, const EnvironmentValues& env) {
        if (const auto* text = base.as<TextNode>()) {
            texts.push_back(ResolvedText{resolveString(text->content, env), text, env.font,
                                         env.foregroundStyle, env.lineLimit, env.minimumScaleFactor,
                                         env.multilineTextAlignment, env.locale, env.layoutDirection, base});
        }
    });
    return texts;
}

std::optional<ResolvedText> findText(const View& root, std::string_view string,
                                     const EnvironmentValues& environment, const InspectOptions& options) {
    for (ResolvedText& text : findTexts(root, environment, options)) {
        if (text.string == string) return std::move(text);
    }
    return std::nullopt;
}

}  // namespace ui
