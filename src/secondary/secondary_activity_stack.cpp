#include "secondary/secondary_activity_stack.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "monthly/monthly_secondary.hpp"
#include "secondary/secondary_activities.hpp"

namespace velmoria {

ui::View SecondaryActivityStack::body() const {
    using namespace ui;
    std::optional<VelmoriaActivityItem> monthlyItem;
    bool anyMonthly = false;
    for (const VelmoriaActivityItem& item : items) {
        if (item.kind != VelmoriaActivityKind::monthlyRanking) continue;
        anyMonthly = true;
        // Only the first monthly item has a line; any further one is not shown.
        if (!monthlyItem) monthlyItem = item;
    }
    // Without a monthly item the row is the whole list, shared rather than copied.
    SharedActivityItems otherItems = items;
    if (anyMonthly) {
        std::vector<VelmoriaActivityItem> others;
        for (const VelmoriaActivityItem& item : items) {
            if (item.kind != VelmoriaActivityKind::monthlyRanking) others.push_back(item);
        }
        otherItems = SharedActivityItems(std::move(others));
    }
    std::optional<View> row;
    if (!otherItems.empty()) {
        const double height = monthlyItem ? 33 : island ? 37 : 45;
        row = View(SecondaryActivities{otherItems}).padding(Edges::horizontal, 4).frame({.height = height});
    }
    std::optional<View> monthlyLine;
    if (monthlyItem && monthlyItem->monthly) {
        monthlyLine = View(MonthlySecondary{*monthlyItem, *monthlyItem->monthly})
                          .frame({.height = island ? 43.0 : 48.0});
    }
    return VStack({.alignment = HorizontalAlignment::center, .spacing = 0}, row, monthlyLine);
}

void SecondaryActivityStack::describe(ui::ComponentFields& fields) const {
    fields.add("count", static_cast<std::int64_t>(items.size()));
    fields.add("island", island);
}

}  // namespace velmoria
