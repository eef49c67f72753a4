#include "secondary/secondary_activities.hpp"

#include <memory>

#include "secondary/activity_row.hpp"

namespace velmoria {

ui::View SecondaryActivities::body() const {
    using namespace ui;
    // The cells are made when the layout asks for them; each needs the whole row only for its first key.
    auto row = std::make_shared<const std::vector<VelmoriaActivityItem>>(items);
    return HStack({.alignment = VerticalAlignment::center, .spacing = 0},
                  ForEach(
                      items, [](const VelmoriaActivityItem& item) { return item.itemKey(); },
                      [row](const VelmoriaActivityItem& item) { return activityRow(item, *row); }));
}

void SecondaryActivities::describe(ui::ComponentFields& fields) const {
    fields.add("count", static_cast<std::int64_t>(items.size()));
}

}  // namespace velmoria
