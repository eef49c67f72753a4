#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/input/activity_input.hpp"
#include "app/input/push_rules.hpp"
#include "model/activity_snapshot.hpp"

namespace velmoria::app {

// Something said of a payload, at the member it concerns.
struct PayloadFinding {
    std::string kind;  // "contentStateTooLarge", "missingTimestamp", "unknownMember", "notShown", ...
    std::string detail;
    std::string file;  // empty: the activity as a whole
    std::string path;
    std::size_t line = 0, column = 0;  // 0: not known
};

using push_rules::kContentStateLimit;

// What the phone and APNs would say of an activity's payloads, in three classes.
struct PayloadReport {
    std::size_t contentStateBytes = 0;
    // What the phone or APNs refuses, drops or ignores: a failure everywhere.
    std::vector<PayloadFinding> refusals;
    // Where the evidence does not say what the phone does: a failure only when strict.
    std::vector<PayloadFinding> warnings;
    // What the phone passes over silently and a person would want to know: never a failure unless strict.
    std::vector<PayloadFinding> lints;
};

// The activity's payloads at `now`, `resolved` being what resolution made of its state.
PayloadReport checkPayload(const LoadedActivity& activity, foundation::Date now,
                           const VelmoriaActivitySnapshot& resolved);

// The finding as an input error, for the reports that list failures.
InputError asInputError(const PayloadFinding& finding);

}  // namespace velmoria::app
