#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace velmoria::app {

// The files of an activity folder itself that the page may read and write.
inline const std::set<std::string> kActivityFiles = {"attributes.json", "state.json", "push.json",
                                                     "activity.json"};

// A file that the page may write, for the name it gives: one of the activity's own files, or a file
// already in its pushes/ folder ("pushes/01-five.json", "pushes/schedule.json").
struct ServedFile {
    std::filesystem::path path;  // in the served folder
    bool inPushes = false;
};

// Why a name is refused: the answer's status and the reason.
struct ServedFileRefusal {
    int status = 400;
    std::string reason;
};

// The file `name` stands for in `folder`. The name comes from outside: it is either a plain name of one of
// the activity's files, or "pushes/" and one NAME.json naming a regular file that is there, in a pushes/
// that is a folder itself; a symbolic link is never written through (it could lead out of the folder, and
// the rename would replace it). Else none, with `refusal` filled.
std::optional<ServedFile> servedFile(const std::filesystem::path& folder, const std::string& name,
                                     ServedFileRefusal& refusal);

}  // namespace velmoria::app
