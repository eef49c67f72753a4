#include "app/serve/served_file.hpp"

#include <sys/stat.h>

#include <system_error>

namespace velmoria::app {

namespace {

std::optional<ServedFile> refused(ServedFileRefusal& refusal, int status, std::string reason) {
    refusal = {status, std::move(reason)};
    return std::nullopt;
}

bool isPlainSegment(const std::string& name) {
    return !name.empty() && name.front() != '.' &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

std::optional<ServedFile> servedFile(const std::filesystem::path& folder, const std::string& name,
                                     ServedFileRefusal& refusal) {
    static const std::string pushes = "pushes/";
    ServedFile out;
    if (name.compare(0, pushes.size(), pushes) == 0) {
        const std::string rest = name.substr(pushes.size());
        if (!isPlainSegment(rest) || rest.find("..") != std::string::npos)
            return refused(refusal, 400, "\"" + name + "\": pushes/ and a file name, without / or ..");
        if (rest.size() <= 5 || rest.compare(rest.size() - 5, 5, ".json") != 0)
            return refused(refusal, 403, "\"" + name + "\": only the .json files in pushes/ are written");
        // lstat, not stat: a link in the folder's place or the file's is not followed.
        struct stat st {};
        const std::filesystem::path dir = folder / "pushes";
        if (::lstat(dir.c_str(), &st) != 0) return refused(refusal, 404, folder.string() + " has no pushes/");
        if (!S_ISDIR(st.st_mode))
            return refused(refusal, 409,
                           dir.string() +
                               " is not a folder itself (a symbolic link?); nothing is written "
                               "through it");
        out.path = dir / rest;
        out.inPushes = true;
        if (::lstat(out.path.c_str(), &st) != 0)
            return refused(refusal, 404,
                           out.path.string() + " is not there; the page saves the files that are there");
    } else {
        if (name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
            name.find('\0') != std::string::npos)
            return refused(refusal, 400, "\"" + name + "\": a file name, without / or ..");
        if (!kActivityFiles.count(name))
            return refused(refusal, 403,
                           "\"" + name +
                               "\" is not one of the activity's files (attributes.json, state.json or "
                               "push.json, activity.json, or a file in pushes/)");
        out.path = folder / name;
    }
    // The rename would put a regular file in the link's place and the user's link would be lost;
    // writing through it could reach outside the served folder.
    std::error_code error;
    if (std::filesystem::is_symlink(out.path, error)) {
        auto target = std::filesystem::read_symlink(out.path, error);
        return refused(
            refusal, 409,
            out.path.string() + " is a symbolic link" + (error ? "" : " to " + target.string()) +
                "; it is not saved over, as the link would be replaced: edit the file it leads to");
    }
    if (out.inPushes && !std::filesystem::is_regular_file(out.path, error))
        return refused(refusal, 409, out.path.string() + " is not a regular file");
    return out;
}

}  // namespace velmoria::app
