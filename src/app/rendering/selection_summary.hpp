#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/activity_snapshot.hpp"
#include "platform/foundation/date.hpp"

namespace velmoria::app {

// What an activity shows at one time, as the commands report it.
struct SelectionSummary {
    foundation::Date at;
    std::vector<VelmoriaActivityItem> selected;
    std::optional<std::string> mainKey;
    std::vector<std::string> otherKeys;
    std::optional<std::string> lockScreenURL;
    std::optional<std::string> dynamicIslandURL;

    bool sameSelection(const SelectionSummary& other) const { return selected == other.selected; }
};

SelectionSummary summarize(const VelmoriaActivitySnapshot& resolved, foundation::Date at);
// The same, moving the shown items out of `resolved`.
SelectionSummary summarize(VelmoriaActivitySnapshot&& resolved, foundation::Date at);

// The summary of items already selected at `at`, in display order.
SelectionSummary summarizeSelection(foundation::Date at, std::vector<VelmoriaActivityItem> selected);

}  // namespace velmoria::app
