#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace velmoria::app {

// The one way the commands write an output folder. Files are written into a hidden sibling folder
// and moved into place only when all of them are written, so a folder that exists is always
// complete; dropped without commit(), nothing remains. Only a folder that this program wrote is
// ever replaced: each carries a marker file, and anything else at the destination is refused.
// Replacing holds an exclusive lock on the parent folder, so renders into one place at once take
// turns instead of failing; hidden folders of earlier runs that were cut short are removed.
class StagedFolder {
  public:
    explicit StagedFolder(std::filesystem::path destination);
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Where to write; empty when the destination is refused or the staging folder could not be
    // made (see error()).
    const std::filesystem::path& path() const { return staging_; }
    const std::string& error() const { return error_; }

    // `name` may hold subfolders ("01-2026-12-18T09-00-00Z/lock-screen.png"). Threads may write
    // different names at once.
    bool write(const std::string& name, const std::string& bytes);
    // Replaces the destination with the staged folder. The folder it replaces is removed before this
    // returns, or handed to `sweeper` to remove when one is given.
    bool commit(class FolderSweeper* sweeper = nullptr);

  private:
    std::filesystem::path shown_;        // as given, for messages
    std::filesystem::path destination_;  // absolute and normal
    std::filesystem::path staging_;
    int stagingLock_ = -1;  // held while staging, so other runs know the folder is in use
    std::string error_;
    std::mutex errorMutex_;  // writes from several threads
    bool committed_ = false;
};

// The marker that makes a folder ours: a file of this name holding exactly this text.
inline constexpr const char* kOutputMarker = ".velmoria-live";
inline constexpr const char* kOutputMarkerText =
    "This folder was written by velmoria-live; the next run that writes here replaces it whole.\n";

// A path as given, without a trailing separator or "." parts ("newdir/" is "newdir").
std::filesystem::path tidyPath(const std::filesystem::path& path);

// Absolute, with "." and ".." and symbolic links of the folders that exist resolved.
std::filesystem::path resolvedPath(const std::filesystem::path& path);

// Why an output folder may not be written at `destination`, if it may not: something is there that
// this program did not write (a file, a link, a folder without our marker or with another text in it). A
// folder from before the marker counts as ours when it holds presentations.json and nothing but our images.
std::optional<std::string> replaceProblem(const std::filesystem::path& destination);

}  // namespace velmoria::app
