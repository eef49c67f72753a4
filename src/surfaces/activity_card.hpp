#pragma once

#include <string_view>
#include <vector>

#include "model/activity_item.hpp"
#include "model/shared_activity_items.hpp"
#include "platform/ui/ui.hpp"

namespace velmoria {

// The lock-screen card: a hero for the main item over a strip of the others, on the kind's gradient.
struct ActivityCard {
    static constexpr std::string_view name = "ActivityCard";

    VelmoriaActivityItem main;
    SharedActivityItems others;

    // The strip's height; the hero gives up as much of its 156 points (except the construction hero).
    double secondaryHeight() const;

    ui::View body() const;
    void describe(ui::ComponentFields& fields) const;
};

}  // namespace velmoria
