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
#include "app/serve/preview_server_control.hpp"
#include "app/serve/served_folder.hpp"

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
