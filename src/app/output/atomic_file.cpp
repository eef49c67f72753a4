#include "app/output/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>

namespace velmoria::app {

namespace {

std::string failure(const std::filesystem::path& file, const char* step) {
    return file.string() + ": cannot " + step + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::optional<std::string> replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::string temporary = (folder / ("." + file.filename().string() + kTemporaryMark + "XXXXXX")).string();
    // Written without a name, the file is named only for the rename: a crash while it is written leaves
    // nothing behind. Where the file system cannot, a named temporary file it is.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamed = fd >= 0;
    if (!unnamed) fd = ::mkstemp(temporary.data());
    if (fd < 0) return failure(file, "create a temporary file beside it");
    struct stat existing {};
    mode_t mode = 0644;
    if (::stat(file.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
    std::optional<std::string> error;
    if (::fchmod(fd, mode) != 0)
        error = failure(file, "set the temporary file's permissions");
    else if (!writeAll(fd, bytes))
        error = failure(file, "write the temporary file");
    else if (::fsync(fd) != 0)
        error = failure(file, "flush the temporary file");
    bool named = !unnamed;
    if (unnamed && !error) {
        // A fresh name each try: another save may have taken the one chosen.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 8 && !named; ++attempt) {
            std::string candidate = temporary;
            const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            static std::atomic<unsigned> counter{0};
            unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u ^ (counter++ * 40503u) ^
                            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&candidate));
            for (std::size_t i = candidate.size() - 6; i < candidate.size(); ++i) {
                candidate[i] = letters[seed % 62];
                seed = seed * 1103515245u + 12345u;
            }
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary = candidate;
                named = true;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (!named) error = failure(file, "name the temporary file");
    }
    if (::close(fd) != 0 && !error) error = failure(file, "close the temporary file");
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = failure(file, "rename over it");
    if (error) {
        if (named) ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself reaches the disk with the folder.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

bool isStaleTemporary(const std::string& name, const std::set<std::string>& files) {
    // "." + the file's name + the mark + six letters, as replaceFileAtomically names them.
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (name.size() < 2 || name.front() != '.' || mark == std::string::npos) return false;
    if (name.size() - mark - std::string_view(kTemporaryMark).size() != 6) return false;
    return files.count(name.substr(1, mark - 1)) != 0;
}

void removeStaleTemporaries(const std::filesystem::path& folder, const std::set<std::string>& files) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (isStaleTemporary(name, files) && entry.is_regular_file(error) && !entry.is_symlink(error))
            std::filesystem::remove(entry.path(), error);
    }
}

}  // namespace velmoria::app
