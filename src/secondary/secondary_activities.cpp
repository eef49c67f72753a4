#include "secondary/secondary_activities.hpp"

#include <cstddef>
#include <memory>
#include <numeric>
#include <vector>

#include "secondary/activity_row.hpp"

namespace velmoria {

ui::View SecondaryActivities::body() const {
    using namespace ui;
    // The cells are made when the layout asks for them, from the row that all of them share: each
    // needs the whole row for its first key.
    const std::shared_ptr<const SharedActivityItems::Items>& row = items.shared();
    std::vector<std::size_t> cells(items.size());
    std::iota(cells.begin(), cells.end(), std::size_t{0});
    return HStack({.alignment = VerticalAlignment::center, .spacing = 0},
                  ForEach(
                      cells, [row](std::size_t i) { return (*row)[i].itemKey(); },
                      [row](std::size_t i) { return activityRow((*row)[i], *row); }));
}

void SecondaryActivities::describe(ui::ComponentFields& fields) const {
    fields.add("count", static_cast<std::int64_t>(items.size()));
}

}  // namespace velmoria
