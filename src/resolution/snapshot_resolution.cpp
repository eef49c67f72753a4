#include "resolution/snapshot_resolution.hpp"

#include <utility>

#include "resolution/activity_companions.hpp"

namespace velmoria {

VelmoriaActivitySnapshot resolveSnapshot(VelmoriaActivitySnapshot state, const std::string& activityID,
                                         const VelmoriaActivityAttributes& attributes) {
    if (state.rankPush != true) return state;
    auto companions = VelmoriaActivityCompanions::loadCompanions(activityID, attributes.initialCompanions);
    return mergeRankPush(attributes.rankBinding, std::move(companions), std::move(state));
}

namespace {

bool qualifies(const VelmoriaActivityItem& item, const VelmoriaRankBinding& binding) {
    if (item.kind != VelmoriaActivityKind::monthlyRanking || !item.monthly) return false;
    const auto& m = *item.monthly;
    return m.scope == binding.scope && m.month == binding.month && m.season == binding.season &&
           m.rank >= 1 && m.rank <= 100 && binding.season >= 1 && !m.scope.empty();
}

}  // namespace

VelmoriaActivitySnapshot mergeRankPush(const std::optional<VelmoriaRankBinding>& binding,
                                       std::vector<VelmoriaActivityItem> companions,
                                       VelmoriaActivitySnapshot state) {
    if (state.rankPush != true) return state;

    VelmoriaActivitySnapshot result;
    for (auto& companion : companions) {
        if (companion.kind == VelmoriaActivityKind::skiingRace ||
            companion.kind == VelmoriaActivityKind::islandQuest)
            result.items.push_back(std::move(companion));
    }
    // A push for another ranking loses its monthly item and every flag.
    if (!binding || !state.monthlyScope || *state.monthlyScope != binding->scope) return result;

    if (state.monthlyStatus == 1) {
        for (auto& item : state.items) {
            if (qualifies(item, *binding)) {
                result.items.push_back(std::move(item));
                break;
            }
        }
    }
    result.monthlyScope = std::move(state.monthlyScope);
    result.monthlyStatus = state.monthlyStatus;
    result.earlyConstructionBlocked = state.earlyConstructionBlocked;
    result.constructionScope = std::move(state.constructionScope);
    result.monthlyObservedAt = state.monthlyObservedAt;
    result.rankPush = state.rankPush;
    return result;
}

}  // namespace velmoria
