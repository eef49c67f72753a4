#include "app/output/staged_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include "app/output/folder_sweeper.hpp"

namespace velmoria::app {

namespace {

namespace fs = std::filesystem;

std::string uniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// An open folder with an flock on it, released when dropped.
class FolderLock {
  public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { release(); }

    // Waits for the lock unless `wait` is false; false when it is not taken (errno tells why).
    bool take(const fs::path& folder, bool wait) {
        release();
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0) return false;
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB));
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            int saved = errno;
            release();
            errno = saved;
            return false;
        }
        return true;
    }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Hands the open descriptor (and so the lock) to the caller.
    int detach() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_ = -1;
};

bool isRegularFile(const fs::path& file) {
    std::error_code error;
    return fs::symlink_status(file, error).type() == fs::file_type::regular;
}

bool ourFileName(const std::string& name) {
    auto endsWith = [&](const char* tail) {
        std::size_t n = std::strlen(tail);
        return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
    };
    // golden.json: what render --update keeps beside the images it rewrote.
    return name == "presentations.json" || name == "golden.json" || name == kOutputMarker ||
           endsWith(".png") || endsWith(".svg");
}

// Our marker, with the text we write: a file of the user's that happens to bear the name (a
// dotfile of their own in a folder given as --out) does not make the folder ours.
bool isOurMarker(const fs::path& file) {
    if (!isRegularFile(file)) return false;
    const std::string_view expected = kOutputMarkerText;
    std::error_code error;
    if (fs::file_size(file, error) != expected.size() || error) return false;
    std::ifstream in(file, std::ios::binary);
    std::string text(expected.size(), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return in && text == expected;
}

// A folder holding only files of the names we write (and, when `nested`, folders of the same).
bool onlyOurFiles(const fs::path& folder, bool nested) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        auto type = it->symlink_status(error).type();
        if (error) return false;
        if (type == fs::file_type::directory) {
            if (!nested || !onlyOurFiles(it->path(), true)) return false;
        } else if (type != fs::file_type::regular || !ourFileName(it->path().filename().string())) {
            return false;
        }
    }
    return !error;
}

// ".NAME.partial-PID-N" or ".NAME.old-PID-N", as we name the folders we stage and set aside.
bool ourHiddenName(const std::string& entry) {
    if (entry.size() < 2 || entry[0] != '.') return false;
    for (const char* kind : {".partial-", ".old-"}) {
        auto at = entry.rfind(kind);
        if (at == std::string::npos || at == 0) continue;
        std::string tail = entry.substr(at + std::strlen(kind));
        auto dash = tail.find('-');
        auto digits = [](const std::string& t) {
            return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (dash != std::string::npos && digits(tail.substr(0, dash)) && digits(tail.substr(dash + 1)))
            return true;
    }
    return false;
}

// Hidden folders that runs before this one left in `parent` when they were cut short. A folder
// still being written is locked by its writer and is left alone. Each parent is looked through
// once per process: a batch of many activities into one folder does not read it again for each.
void removeStaleFolders(const fs::path& parent) {
    static std::mutex mutex;
    static std::set<fs::path> done;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!done.insert(parent).second) return;
    }
    std::error_code error;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        if (!ourHiddenName(it->path().filename().string())) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() != fs::file_type::directory) continue;
        FolderLock lock;
        if (!lock.take(it->path(), false)) continue;
        if (isOurMarker(it->path() / kOutputMarker) || onlyOurFiles(it->path(), true))
            fs::remove_all(it->path(), ignored);
    }
}

std::string systemMessage(int number) {
    return std::strerror(number);
}

}  // namespace

fs::path tidyPath(const fs::path& path) {
    fs::path out = path.lexically_normal();
    while (out.has_parent_path() && out.filename().empty() && out != out.root_path()) out = out.parent_path();
    return out;
}

fs::path resolvedPath(const fs::path& path) {
    std::error_code error;
    fs::path absolute = tidyPath(fs::absolute(path.empty() ? fs::path(".") : path, error));
    fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute : resolved;
}

std::optional<std::string> replaceProblem(const fs::path& given) {
    const std::string shown = tidyPath(given).string();
    // Looked at where it is, so that "" or "." is the current folder and not nothing.
    std::error_code error;
    const fs::path destination = tidyPath(fs::absolute(given.empty() ? fs::path(".") : given, error));
    auto status = fs::symlink_status(destination, error);
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    if (error) return "cannot look at " + shown + ": " + error.message();
    if (status.type() == fs::file_type::symlink)
        return shown + " is a symbolic link, not a folder velmoria-live wrote; refusing to replace it";
    if (status.type() != fs::file_type::directory)
        return shown + " is a file, not a folder velmoria-live wrote; refusing to replace it";
    if (isOurMarker(destination / kOutputMarker)) return std::nullopt;
    // Written before folders carried the marker: presentations.json and our images, nothing else.
    if (isRegularFile(destination / "presentations.json") && onlyOurFiles(destination, false))
        return std::nullopt;
    return shown + " is a folder velmoria-live did not write (it has no " + kOutputMarker +
           " file); refusing to replace it";
}

StagedFolder::StagedFolder(fs::path destination) : shown_(tidyPath(destination)) {
    std::error_code absent;
    destination_ = tidyPath(fs::absolute(shown_.empty() ? fs::path(".") : shown_, absent));
    if (absent || destination_.filename().empty()) {
        error_ = "cannot write over " + shown_.string();
        return;
    }
    // Symbolic links on the way are followed; the destination itself is never followed.
    destination_ = resolvedPath(destination_.parent_path()) / destination_.filename();
    // A parent that is not there yet holds nothing to lose.
    std::error_code error;
    fs::path parent = destination_.parent_path();
    fs::create_directories(parent, error);
    if (error) {
        error_ = "cannot create " + shown_.parent_path().string() + ": " + error.message();
        return;
    }
    // Under the parent's lock: another run may be replacing the destination right now, and no
    // other run may take our new folder for a stale one.
    FolderLock parentLock;
    if (!parentLock.take(parent, true)) {
        error_ = "cannot lock " + parent.string() + ": " + systemMessage(errno);
        return;
    }
    if (auto problem = replaceProblem(shown_)) {
        error_ = *problem;
        return;
    }
    removeStaleFolders(parent);
    fs::path staging;
    for (int attempt = 0; attempt < 100 && staging.empty(); ++attempt) {
        fs::path candidate = parent / ("." + destination_.filename().string() + ".partial-" + uniqueSuffix());
        if (fs::create_directory(candidate, error)) staging = candidate;
        if (error) break;
    }
    if (staging.empty()) {
        error_ = "cannot create a folder in " + parent.string() + ": " +
                 (error ? error.message() : std::string("every name is taken"));
        return;
    }
    FolderLock own;
    if (!own.take(staging, true)) {
        error_ = "cannot lock " + staging.string() + ": " + systemMessage(errno);
        fs::remove_all(staging, error);
        return;
    }
    stagingLock_ = own.detach();
    staging_ = staging;
    // Locked as ours now, the staging folder is safe from other runs: the parent is free for them again
    // (in a batch into one folder, the workers queue for it).
    parentLock.release();
    // First, so that a run cut short leaves a folder that is recognisably ours.
    if (!write(kOutputMarker, kOutputMarkerText)) staging_.clear();
}

StagedFolder::~StagedFolder() {
    if (!committed_ && !staging_.empty()) {
        std::error_code ignored;
        fs::remove_all(staging_, ignored);
    }
    if (stagingLock_ >= 0) ::close(stagingLock_);
}

bool StagedFolder::write(const std::string& name, const std::string& bytes) {
    if (staging_.empty() || committed_) return false;
    fs::path file = staging_ / name;
    std::error_code error;
    if (file.has_parent_path() && file.parent_path() != staging_)
        fs::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (error || !out) {
        std::lock_guard<std::mutex> lock(errorMutex_);
        error_ = "cannot write " + (shown_ / name).string();
        return false;
    }
    return true;
}

bool StagedFolder::commit(FolderSweeper* sweeper) {
    if (staging_.empty() || committed_) return false;
    std::error_code error;
    fs::path parent = destination_.parent_path();
    fs::path old;
    {
        // One run at a time replaces a folder here; the others wait their turn.
        FolderLock lock;
        if (!lock.take(parent, true)) {
            error_ = "cannot lock " + parent.string() + ": " + systemMessage(errno);
            return false;
        }
        // Looked at again under the lock: something else may have appeared since we began.
        if (auto problem = replaceProblem(shown_)) {
            error_ = *problem;
            return false;
        }
        if (fs::symlink_status(destination_, error).type() == fs::file_type::directory) {
            old = parent / ("." + destination_.filename().string() + ".old-" + uniqueSuffix());
            fs::rename(destination_, old, error);
            if (error) {
                error_ = "cannot replace " + shown_.string() + ": " + error.message();
                return false;
            }
        }
        fs::rename(staging_, destination_, error);
        if (error) {
            error_ = "cannot move results to " + shown_.string() + ": " + error.message();
            std::error_code ignored;
            if (!old.empty()) fs::rename(old, destination_, ignored);
            return false;
        }
        committed_ = true;
    }
    if (old.empty()) return true;
    if (sweeper != nullptr)
        sweeper->remove(old);
    else
        fs::remove_all(old, error);
    return true;
}

}  // namespace velmoria::app
