#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/input/push_payload.hpp"
#include "app/input/push_rules.hpp"
#include "model/activity_attributes.hpp"
#include "platform/foundation/platform.hpp"

namespace velmoria::app {

// One failure, named by file and point of failure.
struct InputError {
    std::string file;
    std::string kind;  // a decoding error kind, or "fileError"
    std::string path;
    std::string message;
    std::size_t line = 0;  // 0: not known
    std::size_t column = 0;
    // What else helps to find it: a near miss of a missing member's name.
    std::string note;

    // "state.json:5:7: items[2].roundId: No value ..." or "state.json:3:8: syntax error ...".
    std::string describe() const;
};

// The documents the program reads, for finding their members.
enum class InputDocument { attributes, state, push, companions, other };

// Where an activity's inputs come from: a folder, or single files.
struct ActivitySource {
    std::string name;  // shown in messages; the folder's name by default
    std::optional<std::filesystem::path> folder;
    std::filesystem::path attributesFile;  // empty: none to read
    std::filesystem::path stateFile;       // empty: none to read (only the environment is loaded)
    bool stateIsPush = false;              // an APNs payload whose aps.content-state is the state
    std::optional<std::filesystem::path> activityFile;
    std::optional<std::string> id;
    std::optional<std::filesystem::path> appGroups;  // overrides the environment and the folder
    std::optional<std::filesystem::path> bundleInfo;
    // The companion file's text, given inline: read in place of the group container's file
    // and never written. Its failures are named "companions".
    std::optional<std::string> companions;

    // attributes.json, state.json or push.json, activity.json and app-groups/ of a folder.
    static std::optional<ActivitySource> fromFolder(const std::filesystem::path& folder,
                                                    std::string& problem);
};

// What an APNs push carries besides the content state.
struct PushEnvelope {
    std::optional<std::string> event;
    std::optional<std::int64_t> timestamp;
    std::optional<std::int64_t> staleDate;
    std::optional<std::int64_t> dismissalDate;
    std::vector<PushWarning> shapeWarnings;  // optional members of the wrong shape
    // What the phone or APNs refuses in the push by itself, its content state's size aside.
    std::vector<push_rules::Refusal> refusals;
    std::string text;  // the push as given
};

struct LoadedActivity {
    VelmoriaActivityAttributes attributes;
    VelmoriaActivitySnapshot state;
    std::string id;
    std::optional<foundation::Date> now;  // from activity.json
    std::optional<PushEnvelope> push;
    foundation::Platform platform;  // bundle and group containers; the clock is set by the command
    // The payloads as the activity framework hands them on: the files' bytes, and for a push the
    // content state on its own.
    std::string attributesJson;
    std::string stateJson;
    // The files as given, for finding members in them, with the names to show.
    std::string attributesText, stateText;
    std::string attributesFile, stateFile;
};

struct LoadOutcome {
    std::optional<LoadedActivity> activity;
    std::vector<InputError> errors;
};

// An activity's input texts, given by a caller (the preview server) instead of read from files.
struct ActivityTexts {
    std::string attributes;
    std::string state;                    // the state file's text, or the push's when source.stateIsPush
    std::optional<std::string> activity;  // activity.json, when there is one
};

// Decodes every input; each file stops at its first failure, and all files are tried.
LoadOutcome loadActivity(const ActivitySource& source);

// As loadActivity, with the texts given; `source` still names the files in errors and gives the
// identifier, the group containers and the bundle information.
LoadOutcome decodeActivity(const ActivitySource& source, const ActivityTexts& texts);

// The bundle information: an explicit file, else $VELMORIA_BUNDLE_INFO, else the shipped one.
std::filesystem::path bundleInfoPath(const std::optional<std::filesystem::path>& explicitFile);

// Where the program's own files are: $VELMORIA_RESOURCES, else the build's resource folder.
std::filesystem::path resourceDirectory();

InputError fileError(const std::filesystem::path& file, std::string message);
InputError decodingError(const std::filesystem::path& file, const json::DecodingError& error);
// The same with the line and column of the member (or of the object that lacks it) in `text`, and for a
// missing member a near miss of its name among the object's unknown members.
InputError decodingError(const std::filesystem::path& file, const json::DecodingError& error,
                         std::string_view text, InputDocument document);

}  // namespace velmoria::app
