#include "app/rendering/selection_summary.hpp"

#include "resolution/item_selection.hpp"
#include "surfaces/surface_pipeline.hpp"

namespace velmoria::app {

SelectionSummary summarize(const VelmoriaActivitySnapshot& resolved, foundation::Date at) {
    return summarizeSelection(at, selectVisible(at, primaryKey(resolved), resolved).items);
}

SelectionSummary summarize(VelmoriaActivitySnapshot&& resolved, foundation::Date at) {
    auto key = primaryKey(resolved);
    return summarizeSelection(at, selectVisible(at, key, std::move(resolved)).items);
}

SelectionSummary summarizeSelection(foundation::Date at, std::vector<VelmoriaActivityItem> selected) {
    SelectionSummary out;
    out.at = at;
    out.selected = std::move(selected);
    if (!out.selected.empty()) {
        const auto& main = out.selected.front();
        out.mainKey = main.itemKey();
        for (std::size_t i = 1; i < out.selected.size(); ++i)
            out.otherKeys.push_back(out.selected[i].itemKey());
        if (auto url = deepLink(main, kCardSurface)) out.lockScreenURL = url->absoluteString();
        if (auto url = deepLink(main, kDynamicIslandSurface)) out.dynamicIslandURL = url->absoluteString();
    }
    return out;
}

}  // namespace velmoria::app
