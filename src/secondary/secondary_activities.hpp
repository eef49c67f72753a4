#pragma once

#include <string_view>
#include <vector>

#include "model/activity_item.hpp"
#include "model/shared_activity_items.hpp"
#include "platform/ui/ui.hpp"

namespace velmoria {

// The secondary items other than the monthly ranking, as one row of equal cells.
struct SecondaryActivities {
    static constexpr std::string_view name = "SecondaryActivities";

    SharedActivityItems items;

    ui::View body() const;
    void describe(ui::ComponentFields& fields) const;
};

}  // namespace velmoria
