#include "app/timeline/timeline.hpp"

#include <algorithm>
#include <set>

#include "resolution/item_selection.hpp"

namespace velmoria::app {

namespace {

using Item = VelmoriaActivityItem;

double endOf(const Item* item) {
    return item->endDate().secondsSince1970;
}

bool isConstruction(const Item& item) {
    return item.kind == VelmoriaActivityKind::earlyConstruction;
}

// Whether the item has ended at `t`: the negation of selection's test, so that a time that is not
// a number ends everything, as it does there.
bool endedAt(const Item* item, double t) {
    return !(endOf(item) > t);
}

// The items that have ended at `t` leave from the front of a run sorted by end.
std::size_t skipEnded(const std::vector<const Item*>& run, std::size_t from, std::size_t to, double t) {
    while (from < to && endedAt(run[from], t)) ++from;
    return from;
}

}  // namespace

const VelmoriaActivityItem* TimelineInstant::main() const {
    for (const auto& run : runs) {
        if (!run.empty()) return run.front();
    }
    return nullptr;
}

// Selection sorts with an order that does not depend on the time, and items only ever leave it.
// So the normal selection at any time is what remains of one sorted list: a suffix of its other
// kinds followed by a suffix of its monthly rankings. The construction-only selection is the
// first remaining construction item in resolved order. Each instant is then a few indices.
void forEachInstant(const VelmoriaActivitySnapshot& resolved, foundation::Date from, foundation::Date to,
                    const std::function<void(const TimelineInstant&)>& visit) {
    const auto primary = primaryKey(resolved);
    std::vector<const Item*> ordered;            // displayable, not construction
    std::vector<const Item*> constructionItems;  // displayable construction items, resolved order
    std::vector<double> ends;
    for (const Item& item : resolved.items) {
        if (!isDisplayable(item)) continue;
        (isConstruction(item) ? constructionItems : ordered).push_back(&item);
        ends.push_back(item.endDate().secondsSince1970);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const Item* a, const Item* b) { return displayOrder(*a, *b, primary); });
    const std::size_t monthlyStart =
        std::partition_point(
            ordered.begin(), ordered.end(),
            [](const Item* item) { return item->kind != VelmoriaActivityKind::monthlyRanking; }) -
        ordered.begin();
    std::vector<std::size_t> constructionsByEnd;
    for (std::size_t i = 0; i < constructionItems.size(); ++i) constructionsByEnd.push_back(i);
    std::stable_sort(constructionsByEnd.begin(), constructionsByEnd.end(), [&](std::size_t a, std::size_t b) {
        return endOf(constructionItems[a]) < endOf(constructionItems[b]);
    });

    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

    // The state at one time: what is left of each run, and the construction items still running.
    std::size_t others = 0, monthlies = monthlyStart, endedConstructions = 0;
    std::set<std::size_t> runningConstructions;
    for (std::size_t i = 0; i < constructionItems.size(); ++i) runningConstructions.insert(i);
    auto advanceTo = [&](double t) {
        others = skipEnded(ordered, others, monthlyStart, t);
        monthlies = skipEnded(ordered, monthlies, ordered.size(), t);
        while (endedConstructions < constructionsByEnd.size() &&
               endedAt(constructionItems[constructionsByEnd[endedConstructions]], t))
            runningConstructions.erase(constructionsByEnd[endedConstructions++]);
    };

    // What identifies a selection: in normal mode the two run starts, in construction-only mode
    // the item shown. Two different keys always mean two different selections.
    struct Key {
        bool constructionOnly;
        std::size_t first, second;
        bool operator==(const Key&) const = default;
    };
    const Item* shown = nullptr;
    auto current = [&](double t, Key& key) {
        TimelineInstant instant{foundation::Date{t}, {}};
        bool constructionOnly = resolved.earlyConstructionBlocked.has_value()
                                    ? *resolved.earlyConstructionBlocked
                                    : !runningConstructions.empty();
        if (constructionOnly) {
            std::size_t first =
                runningConstructions.empty() ? constructionItems.size() : *runningConstructions.begin();
            key = Key{true, first, 0};
            if (first < constructionItems.size()) {
                shown = constructionItems[first];
                instant.runs[0] = std::span<const Item* const>(&shown, 1);
            }
        } else {
            key = Key{false, others, monthlies};
            instant.runs[0] = std::span<const Item* const>(ordered.data() + others, monthlyStart - others);
            instant.runs[1] =
                std::span<const Item* const>(ordered.data() + monthlies, ordered.size() - monthlies);
        }
        return instant;
    };

    Key last{};
    advanceTo(from.secondsSince1970);
    visit(current(from.secondsSince1970, last));
    for (double end : ends) {
        if (!(end > from.secondsSince1970 && end <= to.secondsSince1970)) continue;
        advanceTo(end);
        Key key{};
        TimelineInstant instant = current(end, key);
        if (key == last) continue;
        last = key;
        visit(instant);
    }
}

SelectionSummary summarize(const TimelineInstant& instant) {
    std::vector<VelmoriaActivityItem> selected;
    selected.reserve(instant.size());
    for (const auto& run : instant.runs) {
        for (const Item* item : run) selected.push_back(*item);
    }
    return summarizeSelection(instant.at, std::move(selected));
}

std::vector<SelectionSummary> selectionTimeline(const VelmoriaActivitySnapshot& resolved,
                                                foundation::Date from, foundation::Date to) {
    std::vector<SelectionSummary> out;
    forEachInstant(resolved, from, to,
                   [&](const TimelineInstant& instant) { out.push_back(summarize(instant)); });
    return out;
}

foundation::Date lastEnd(const VelmoriaActivitySnapshot& resolved, foundation::Date from) {
    foundation::Date last = from;
    for (const auto& item : resolved.items) last = std::max(last, item.endDate());
    return last;
}

}  // namespace velmoria::app
