#pragma once

#include <optional>
#include <string>

namespace velmoria::app {

// The preview server as serve drives it. serve reaches the server through the module that holds it
// (preview_server_module.hpp), so it calls only these, which need no symbol of the module at link time;
// everything here is inline or pure, so every user has the type's information (the sanitizers check it).
class PreviewServerControl {
  public:
    virtual ~PreviewServerControl() = default;
    // Binds to host and port (0: any free port) and starts watching the folders; returns the error.
    virtual std::optional<std::string> bind(const std::string& host, int port) = 0;
    virtual std::string url() const = 0;
    // Serves until stop(); requests run on a small pool.
    virtual void run() = 0;
    // Ends run() after the requests in progress; callable from any thread.
    virtual void stop() = 0;
};

}  // namespace velmoria::app
