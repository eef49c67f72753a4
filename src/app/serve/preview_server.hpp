#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/rendering/rendering_service.hpp"
#include "app/serve/page_memories.hpp"
#include "app/serve/preview_server_control.hpp"
#include "app/serve/served_folder.hpp"

struct MHD_Daemon;
struct MHD_Connection;

namespace velmoria::app {

// Threads that draw one request's presentations. Requests already run side by side on the pool;
// on a busy machine one thread per request measured several times faster than six.
inline constexpr unsigned kPresentationThreadsPerRequest = 1;

// The largest request body the server reads; a longer one is refused as it arrives, chunked or not.
inline constexpr std::size_t kMaxRequestBody = std::size_t{1} << 20;
// Connections one client address may hold at once, and all clients together. Idle and slow connections
// hold no thread (one waits on all of them), so these only bound the descriptors they take.
inline constexpr unsigned kConnectionsPerClient = 400;
inline constexpr unsigned kConnectionsInAll = 2000;
// Seconds a connection may stay silent, between requests or within one.
inline constexpr unsigned kIdleTimeout = 10;
// Event streams one client address may hold; a new one past this ends its oldest.
inline constexpr std::size_t kStreamsPerClient = 16;
// Seconds between the comments that keep an idle event stream open (and find those whose reader went).
inline constexpr int kStreamKeepAlive = 15;
// The phone refuses a content state past 4 KB; past this the page's answers would be built from ever
// larger texts, so the file is refused with that reason instead.
inline constexpr std::size_t kMaxServedState = 64 * 1024;
// The longest page id a render request may name (the page makes one at random when it loads).
inline constexpr std::size_t kMaxPageId = 128;

// The live preview: the page, the JSON API over the rendering service and the change events of the
// served folders. Nothing outside those folders is read or written.
class PreviewServer : public PreviewServerControl {
  public:
    PreviewServer(const RenderingService& service, std::vector<ServedFolder> folders);
    ~PreviewServer() override;
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;

    std::optional<std::string> bind(const std::string& host, int port) override;
    int port() const { return port_; }
    std::string url() const override;
    void run() override;
    void stop() override;

    struct Request;
    struct Answer;
    struct Pending;
    // For the HTTP library's callbacks: a request's headers, then its body as it arrives, then its end.
    bool receive(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                 std::size_t* uploadSize, Pending*& pending);

  private:
    struct Events;

    bool finish(MHD_Connection* connection, Pending& pending);

    bool allowedHost(const Request& request) const;
    bool allowedOrigin(const Request& request) const;
    const ServedFolder* find(const std::string& id) const;

    void handle(const Request& request, Answer& answer);
    void listActivities(Answer& answer) const;
    void showActivity(const ServedFolder& folder, Answer& answer) const;
    void showReplay(const ServedFolder& folder, Answer& answer) const;
    void render(const Request& request, Answer& answer) const;
    void saveFile(const ServedFolder& folder, const std::string& name, const Request& request,
                  Answer& answer);

    const RenderingService& service_;
    std::vector<ServedFolder> folders_;
    std::shared_ptr<Events> events_;
    std::unique_ptr<class FolderWatcher> watcher_;
    mutable PageMemories pages_;  // the images each page was answered with last
    std::mutex saving_;           // one save at a time: its version check and its rename go together
    std::string host_;
    int port_ = 0;
    int listenSocket_ = -1;
    bool v6_ = false;
    MHD_Daemon* daemon_ = nullptr;
    std::mutex runMutex_;
    std::condition_variable runChanged_;
    bool running_ = false;
    bool stopRequested_ = false;
};

}  // namespace velmoria::app
