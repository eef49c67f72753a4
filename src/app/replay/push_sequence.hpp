#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/replay/replay.hpp"

namespace velmoria::app {

// The pushes of a replay, each with its arrival time, and what could not be placed in time.
struct PushSequence {
    std::vector<ReplayPush> pushes;
    std::vector<InputError>
        unplaced;  // no arrival time: neither a schedule entry, nor arrives, nor timestamp
};

// pushes/: every *.json but schedule.json in name order, arriving at their own timestamp; or, with
// pushes/schedule.json ([{"file": "...", "arrives": TIME}, ...]), the files it names at its times.
// Fails (filling `problem`) only when the folder or the schedule cannot be read or the schedule names
// a file that is not there; a push that does not read is kept, with its error, for the replay.
std::optional<PushSequence> readPushFolder(const std::filesystem::path& folder, std::string& problem);

// One payload per line, {"aps": {...}, "arrives": TIME}; blank lines are skipped.
std::optional<PushSequence> readPushLines(const std::filesystem::path& file, std::string& problem);

}  // namespace velmoria::app
