#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/environment.hpp"
#include "platform/ui/tree_walk.hpp"
#include "platform/ui/view.hpp"
#include "platform/ui/view_node.hpp"

namespace ui {

struct FoundComponent {
    const ComponentNode* node = nullptr;
    View view;                      // the component's node, to search inside
    EnvironmentValues environment;  // what reaches it

    template <class C>
    const C* component() const {
        return node->component<C>();
    }
};

// Every component of that name, in drawing order.
std::vector<FoundComponent> findComponents(const View& root, std::string_view name,
                                           const EnvironmentValues& environment = {},
                                           const InspectOptions& options = {});
std::optional<FoundComponent> findComponent(const View& root, std::string_view name,
                                            const EnvironmentValues& environment = {},
                                            const InspectOptions& options = {});

// A text as the environment at its place resolves it.
struct ResolvedText {
    std::string string;
    const TextNode* node = nullptr;
    Font font;
    ShapeStyle foregroundStyle = Color::black;
    std::optional<int> lineLimit{};
    double minimumScaleFactor = 1;
    TextAlignment alignment = TextAlignment::leading;
    foundation::Locale locale;
    LayoutDirection layoutDirection = LayoutDirection::leftToRight;
    View view;  // holds the node: a ForEach makes its elements anew for every walk
};

std::vector<ResolvedText> findTexts(const View& root, const EnvironmentValues& environment = {},
                                    const InspectOptions& options = {});
// The first text that reads exactly so.
std::optional<ResolvedText> findText(const View& root, std::string_view string,
                                     const EnvironmentValues& environment = {},
                                     const InspectOptions& options = {});

}  // namespace ui
