#pragma once

#include <string_view>
#include <vector>

#include "model/activity_item.hpp"
#include "model/shared_activity_items.hpp"
#include "platform/ui/ui.hpp"

namespace velmoria {

// The strip of the items beside the main one: a row of cells, and the monthly ranking on its own line.
struct SecondaryActivityStack {
    static constexpr std::string_view name = "SecondaryActivityStack";

    SharedActivityItems items;
    bool island = false;

    ui::View body() const;
    void describe(ui::ComponentFields& fields) const;
};

}  // namespace velmoria
