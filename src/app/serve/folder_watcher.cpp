#include "app/serve/folder_watcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmoria::app {

FolderWatcher::FolderWatcher(const std::vector<std::filesystem::path>& folders, Callback onChange)
    : onChange_(std::move(onChange)) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify_ < 0 || wake_ < 0) {
        error_ = std::string("cannot watch folders: ") + std::strerror(errno);
        return;
    }
    for (const auto& folder : folders) {
        int wd = ::inotify_add_watch(inotify_, folder.c_str(),
                                     IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE);
        if (wd < 0) {
            error_ = folder.string() + ": cannot watch: " + std::strerror(errno);
            return;
        }
        watches_.push_back(wd);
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
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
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

}  // namespace velmoria::app
