#include "app/output/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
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
    if (::close(fd) != 0 && !error) error = failure(file, "close the temporary file");
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) error = failure(file, "rename over it");
    if (error) {
        ::unlink(temporary.c_str());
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

}  // namespace velmoria::app
