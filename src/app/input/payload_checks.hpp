#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/input/activity_input.hpp"
#include "app/input/push_rules.hpp"

namespace velmoria::app {

// Something about a payload that the phone would object to, though it still renders here.
struct PayloadWarning {
    std::string kind;  // "contentStateTooLarge", "missingEvent", "unknownEvent", "missingTimestamp", ...
    std::string detail;
};

using push_rules::kContentStateLimit;

struct PayloadReport {
    std::size_t contentStateBytes = 0;
    std::vector<PayloadWarning> warnings;
};

PayloadReport checkPayload(const LoadedActivity& activity, foundation::Date now);

}  // namespace velmoria::app
