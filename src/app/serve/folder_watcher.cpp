#include "app/serve/folder_watcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmoria::app {

namespace {

constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

// The folder's identity: a folder moved away and another put in its place has another.
std::pair<dev_t, ino_t> identity(const std::filesystem::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return {0, 0};
    return {st.st_dev, st.st_ino};
}

}  // namespace

FolderWatcher::FolderWatcher(const std::vector<std::filesystem::path>& folders, Callback onChange)
    : onChange_(std::move(onChange)), folders_(folders) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify_ < 0 || wake_ < 0) {
        error_ = std::string("cannot watch folders: ") + std::strerror(errno);
        return;
    }
    for (const auto& folder : folders) {
        int wd = ::inotify_add_watch(inotify_, folder.c_str(), kEvents);
        if (wd < 0) {
            error_ = folder.string() + ": cannot watch: " + std::strerror(errno);
            return;
        }
        watches_.push_back(wd);
        identities_.push_back(identity(folder));
    }
    thread_ = std::thread([this] { run(); });
}

FolderWatcher::~FolderWatcher() {
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (inotify_ >= 0) ::close(inotify_);
    if (wake_ >= 0) ::close(wake_);
}

void FolderWatcher::run() {
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // A watch follows the folder it was set on, wherever it is moved: each second the path is looked at
        // again, and a folder put in the old one's place is watched (and its files reported) instead.
        const int ready = ::poll(fds, 2, kRecheckMilliseconds);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        recheck();
        if (ready == 0) continue;
        for (;;) {
            ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (char* at = buffer; at < buffer + n;) {
                auto* event = reinterpret_cast<struct inotify_event*>(at);
                at += sizeof(struct inotify_event) + event->len;
                if (event->len == 0) continue;
                for (std::size_t i = 0; i < watches_.size(); ++i) {
                    if (watches_[i] == event->wd) onChange_(i, event->name);
                }
            }
        }
    }
}

void FolderWatcher::recheck() {
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        const auto now = identity(folders_[i]);
        if (now == identities_[i] || now.second == 0) continue;
        int wd = ::inotify_add_watch(inotify_, folders_[i].c_str(), kEvents);
        if (wd < 0) continue;
        if (watches_[i] != wd) ::inotify_rm_watch(inotify_, watches_[i]);
        watches_[i] = wd;
        identities_[i] = now;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folders_[i], error))
            onChange_(i, entry.path().filename().string());
    }
}

}  // namespace velmoria::app
