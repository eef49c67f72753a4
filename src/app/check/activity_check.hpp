#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/input/activity_input.hpp"
#include "model/activity_item.hpp"
#include "platform/json/writer.hpp"

namespace velmoria::app {

// One item as check lists it.
struct CheckedItem {
    std::string key;
    std::string kind;
    std::string ends;
};

std::vector<CheckedItem> checkedItems(const std::vector<VelmoriaActivityItem>& items);

// What check finds in an activity: where its inputs fail, or what it resolves, selects and links to.
struct ActivityCheck {
    std::vector<InputError> errors;
    std::vector<CheckedItem> resolved;
    std::vector<CheckedItem> selected;
    std::optional<std::string> mainKey, lockScreenURL, dynamicIslandURL;
    foundation::Date at{};
    std::string id;

    bool ok() const { return errors.empty(); }
};

// The outcome checked at `now` (else activity.json's now, else the clock).
ActivityCheck checkActivity(LoadOutcome outcome, const std::optional<foundation::Date>& now);

// check --json's object.
void writeCheck(json::Writer& w, const ActivityCheck& check);

}  // namespace velmoria::app
