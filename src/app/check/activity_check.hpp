#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/input/activity_input.hpp"
#include "app/input/payload_checks.hpp"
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
// The items' keys as a JSON array member.
void writeKeys(json::Writer& w, const char* name, const std::vector<CheckedItem>& items);

// What check finds in an activity: where its inputs fail, what the phone would refuse, warn of and
// pass over, or what it resolves, selects and links to.
struct ActivityCheck {
    std::string name;
    std::vector<InputError> errors;    // the first failure of each file, as the phone reports it
    std::vector<InputError> notes;     // further failures found after it, which the phone never reaches
    std::vector<InputError> refusals;  // what the phone or APNs refuses in payloads that decode
    std::vector<InputError> warnings;
    std::vector<InputError> lints;
    std::vector<CheckedItem> resolved;
    std::vector<CheckedItem> selected;
    std::optional<std::string> mainKey, lockScreenURL, dynamicIslandURL;
    foundation::Date at{};
    std::string id;

    bool ok() const { return errors.empty() && refusals.empty(); }
    // Strict: warnings and lints fail too.
    bool passes(bool strict) const { return ok() && (!strict || (warnings.empty() && lints.empty())); }
};

// The source's inputs checked at `now` (else activity.json's now, else the clock).
ActivityCheck checkActivity(const ActivitySource& source, const std::optional<foundation::Date>& now);

// check --json's object.
void writeCheck(json::Writer& w, const ActivityCheck& check);

}  // namespace velmoria::app
