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

#include "app/rendering_service.hpp"
#include "app/served_folder.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace velmoria::app {

// Threads that draw one request's presentations. Requests already run side by side on the pool;
// on a busy machine one thread per request measured several times faster than six.
inline constexpr unsigned kPresentationThreadsPerRequest = 1;

// The largest request body the server reads.
inline constexpr std::size_t kMaxRequestBody = std::size_t{1} << 20;

// The live preview: the page, the JSON API over the rendering service and the change events of the
// served folders. Nothing outside those folders is read or written.
// The program reaches it through the module that holds it (see preview_server_module.hpp), so what
// serve calls is virtual and needs no symbol of the module at link time.
class PreviewServer {
  public:
    PreviewServer(const RenderingService& service, std::vector<ServedFolder> folders);
    virtual ~PreviewServer();
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;

    // Binds to host and port (0: any free port) and starts watching the folders; returns the error.
    virtual std::optional<std::string> bind(const std::string& host, int port);
    int port() const { return port_; }
    virtual std::string url() const;

    // Serves until stop(); requests run on a small pool.
    virtual void run();
    // Ends run() after the requests in progress; callable from any thread.
    virtual void stop();

  private:
    struct Events;

    bool allowedHost(const httplib::Request& request) const;
    bool allowedOrigin(const httplib::Request& request) const;
    const ServedFolder* find(const std::string& id) const;

    void listActivities(httplib::Response& response) const;
    void showActivity(const ServedFolder& folder, httplib::Response& response) const;
    void showReplay(const ServedFolder& folder, httplib::Response& response) const;
    void render(const httplib::Request& request, httplib::Response& response) const;
    void saveFile(const ServedFolder& folder, const std::string& name, const httplib::Request& request,
                  httplib::Response& response) const;
    void streamEvents(httplib::Response& response);

    const RenderingService& service_;
    std::vector<ServedFolder> folders_;
    std::unique_ptr<httplib::Server> server_;
    std::shared_ptr<Events> events_;
    std::unique_ptr<class FolderWatcher> watcher_;
    std::string host_;
    int port_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
};

}  // namespace velmoria::app
