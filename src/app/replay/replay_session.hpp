#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/input/activity_input.hpp"
#include "app/replay/replay.hpp"

namespace velmoria::app {

// Where a replay's inputs are: a folder (attributes.json and state.json for an activity running from
// the start, activity.json, app-groups/, pushes/), or single files.
struct ReplaySource {
    std::optional<std::filesystem::path> folder;
    std::optional<std::filesystem::path> pushLines;  // FILE.jsonl, instead of the folder's pushes/
    std::optional<std::filesystem::path> attributesFile, stateFile;  // without a folder
    std::optional<std::string> id;
    std::optional<std::filesystem::path> appGroups, bundleInfo;
    std::optional<foundation::Date> from, to;
};

// A replay that ran, and what its frames are drawn from.
struct ReplaySession {
    ActivitySource activity;       // the environment of the frames, with the activity's id
    std::filesystem::path pushes;  // the pushes/ folder or the --pushes file
    std::string id;
    foundation::Date from;
    ReplayResult result;
    std::vector<InputError> unplaced;    // pushes with no time to arrive at
    std::vector<InputError> unreadable;  // pushes placed in time that do not read (the replay drops them)
};

struct ReplayOpening {
    std::optional<ReplaySession> session;
    int status = 0;                     // when there is no session: 1 an input fails, 2 usage
    std::vector<std::string> problems;  // one line each, naming the file and the point of failure
};

// Reads the inputs and replays the pushes.
ReplayOpening openReplay(const ReplaySource& source);

// The replay as one JSON object: its events, and its frames with their selection, links and warnings;
// `folders` gives each frame's folder when the frames were drawn; with `withContents`, each content state
// shown and its attributes come along as JSON texts, so that a page can draw any frame.
std::string replayJson(const ReplaySession& session, const std::vector<std::string>& folders = {},
                       bool withContents = false);

}  // namespace velmoria::app
