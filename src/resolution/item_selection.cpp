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

// Which item a primary key names, read once so that each item is matched by its numbers; a key
// that is not one an item could have (say "07:1") names none.
class PrimaryMatch {
  public:
    explicit PrimaryMatch(const std::optional<std::string>& key) {
        if (!key) return;
        const char* begin = key->data();
        const char* last = begin + key->size();
        auto [colon, kindError] = std::from_chars(begin, last, kind_);
        if (kindError != std::errc{} || colon == last || *colon != ':') return;
        auto [end, roundError] = std::from_chars(colon + 1, last, roundId_);
        if (roundError != std::errc{} || end != last) return;
        char text[kItemKeyCapacity];
        valid_ = std::string_view(
                     text, static_cast<std::size_t>(writeItemKey(text, kind_, roundId_) - text)) == *key;
    }
    bool operator()(const VelmoriaActivityItem& item) const {
        return valid_ && item.roundId == roundId_ && rawValue(item.kind) == kind_;
    }

  private:
    bool valid_ = false;
    std::int64_t kind_ = 0;
    std::int64_t roundId_ = 0;
};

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
    PrimaryMatch isPrimary(primaryKey);
    return displayOrderOf(a, isPrimary(a), b, isPrimary(b));
}

std::optional<std::string> primaryKey(const VelmoriaActivitySnapshot& resolved) {
    if (resolved.items.empty()) return std::nullopt;
    return resolved.items.front().itemKey();
}

namespace {

struct Candidate {
    const VelmoriaActivityItem* item;
    bool primary;
};

// The items of `resolved` to show at `now`, by reference and in display order: only those shown
// are then copied or moved, once.
std::vector<Candidate> visibleItems(foundation::Date now, const std::optional<std::string>& primaryKey,
                                    const VelmoriaActivitySnapshot& resolved) {
    auto isConstruction = [](const VelmoriaActivityItem& item) {
        return item.kind == VelmoriaActivityKind::earlyConstruction;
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

    if (constructionOnly) {
        auto first = std::find_if(active.begin(), active.end(),
                                  [&](const Candidate& c) { return isConstruction(*c.item); });
        if (first == active.end()) return {};
        active.front() = *first;
        active.resize(1);
        return active;
    }
    std::erase_if(active, [&](const Candidate& c) { return isConstruction(*c.item); });
    PrimaryMatch isPrimary(primaryKey);
    for (auto& candidate : active) candidate.primary = isPrimary(*candidate.item);
    auto before = [](const Candidate& a, const Candidate& b) {
        return displayOrderOf(*a.item, a.primary, *b.item, b.primary);
    };
    // A state holds a handful of items: sorting them by insertion, which is stable too, needs no
    // buffer and few comparisons.
    if (active.size() <= 16) {
        for (std::size_t i = 1; i < active.size(); ++i) {
            Candidate moving = active[i];
            std::size_t j = i;
            for (; j > 0 && before(moving, active[j - 1]); --j) active[j] = active[j - 1];
            active[j] = moving;
        }
    } else {
        std::stable_sort(active.begin(), active.end(), before);
    }
    return active;
}

}  // namespace

VelmoriaActivitySnapshot selectVisible(foundation::Date now, const std::optional<std::string>& primaryKey,
                                       const VelmoriaActivitySnapshot& resolved) {
    auto shown = visibleItems(now, primaryKey, resolved);
    VelmoriaActivitySnapshot result{{},
                                    resolved.monthlyScope,
                                    resolved.monthlyStatus,
                                    resolved.earlyConstructionBlocked,
                                    resolved.constructionScope,
                                    resolved.monthlyObservedAt,
                                    resolved.rankPush};
    result.items.reserve(shown.size());
    for (const auto& c : shown) result.items.push_back(*c.item);
    return result;
}

VelmoriaActivitySnapshot selectVisible(foundation::Date now, const std::optional<std::string>& primaryKey,
                                       VelmoriaActivitySnapshot&& resolved) {
    auto shown = visibleItems(now, primaryKey, resolved);
    // Moving the vector keeps its buffer, so the candidates still point into `items`.
    std::vector<VelmoriaActivityItem> items = std::move(resolved.items);
    VelmoriaActivitySnapshot result = std::move(resolved);
    result.items.clear();
    result.items.reserve(shown.size());
    // No item is shown twice, so none is moved from twice.
    for (const auto& c : shown)
        result.items.push_back(std::move(items[static_cast<std::size_t>(c.item - items.data())]));
    return result;
}

}  // namespace velmoria
