#include "resolution/item_selection.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

namespace velmoria {

bool isDisplayable(const VelmoriaActivityItem& item) {
    switch (item.kind) {
        case VelmoriaActivityKind::skiingRace:
        case VelmoriaActivityKind::islandQuest:
            return true;
        case VelmoriaActivityKind::monthlyRanking: {
            if (!item.monthly) return false;
            const auto& m = *item.monthly;
            return m.rank >= 1 && m.rank <= 100 && m.season >= 1 && !m.scope.empty();
        }
        case VelmoriaActivityKind::earlyConstruction: {
            if (!item.construction) return false;
            const auto& c = *item.construction;
            return (c.chapter == 1 || c.chapter == 2) && c.template_ >= 1 && c.total >= 1 &&
                   c.completed >= 0 && c.completed < c.total && c.stars >= 0 && c.nextCost >= 1 &&
                   !c.scope.empty();
        }
    }
    return false;
}

namespace {

// Whether the item's key is `key`, without building the key's text.
bool hasItemKey(const VelmoriaActivityItem& item, const std::string& key) {
    char text[48];
    char* end = std::to_chars(text, text + 20, rawValue(item.kind)).ptr;
    *end++ = ':';
    end = std::to_chars(end, text + sizeof text, item.roundId).ptr;
    return std::string_view(text, static_cast<std::size_t>(end - text)) == key;
}

bool isPrimary(const VelmoriaActivityItem& item, const std::optional<std::string>& primaryKey) {
    return primaryKey && hasItemKey(item, *primaryKey);
}

// displayOrder with each item's primary flag already known.
bool displayOrderOf(const VelmoriaActivityItem& a, bool aPrimary, const VelmoriaActivityItem& b,
                    bool bPrimary) {
    bool aMonthly = a.kind == VelmoriaActivityKind::monthlyRanking;
    bool bMonthly = b.kind == VelmoriaActivityKind::monthlyRanking;
    if (aMonthly != bMonthly) return bMonthly;
    if (a.endsAt != b.endsAt) return a.endsAt < b.endsAt;
    if (aPrimary) return !bPrimary;
    if (bPrimary) return false;
    return declarationOrder(a.kind) < declarationOrder(b.kind);
}

}  // namespace

bool displayOrder(const VelmoriaActivityItem& a, const VelmoriaActivityItem& b,
                  const std::optional<std::string>& primaryKey) {
    return displayOrderOf(a, isPrimary(a, primaryKey), b, isPrimary(b, primaryKey));
}

std::optional<std::string> primaryKey(const VelmoriaActivitySnapshot& resolved) {
    if (resolved.items.empty()) return std::nullopt;
    return resolved.items.front().itemKey();
}

VelmoriaActivitySnapshot selectVisible(foundation::Date now, const std::optional<std::string>& primaryKey,
                                       const VelmoriaActivitySnapshot& resolved) {
    auto isConstruction = [](const VelmoriaActivityItem& item) {
        return item.kind == VelmoriaActivityKind::earlyConstruction;
    };
    // The items are chosen and ordered by reference, so that only those shown are copied, once.
    struct Candidate {
        const VelmoriaActivityItem* item;
        bool primary;
    };
    std::vector<Candidate> active;
    active.reserve(resolved.items.size());
    bool anyConstruction = false;
    for (const auto& item : resolved.items) {
        if (item.endDate() > now && isDisplayable(item)) {
            active.push_back({&item, false});
            anyConstruction = anyConstruction || isConstruction(item);
        }
    }
    bool constructionOnly =
        resolved.earlyConstructionBlocked.has_value() ? *resolved.earlyConstructionBlocked : anyConstruction;

    VelmoriaActivitySnapshot result{{},
                                    resolved.monthlyScope,
                                    resolved.monthlyStatus,
                                    resolved.earlyConstructionBlocked,
                                    resolved.constructionScope,
                                    resolved.monthlyObservedAt,
                                    resolved.rankPush};
    if (constructionOnly) {
        auto first = std::find_if(active.begin(), active.end(),
                                  [&](const Candidate& c) { return isConstruction(*c.item); });
        if (first != active.end()) result.items.push_back(*first->item);
        return result;
    }
    std::erase_if(active, [&](const Candidate& c) { return isConstruction(*c.item); });
    for (auto& candidate : active) candidate.primary = isPrimary(*candidate.item, primaryKey);
    std::stable_sort(active.begin(), active.end(), [](const Candidate& a, const Candidate& b) {
        return displayOrderOf(*a.item, a.primary, *b.item, b.primary);
    });
    result.items.reserve(active.size());
    for (const auto& candidate : active) result.items.push_back(*candidate.item);
    return result;
}

}  // namespace velmoria
