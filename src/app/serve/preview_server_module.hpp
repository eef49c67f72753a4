#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/rendering/rendering_service.hpp"
#include "app/serve/preview_server_control.hpp"
#include "app/serve/served_folder.hpp"

namespace velmoria::app {

// The preview server lives in a module of its own (velmoria-live-serve.so), with libmicrohttpd and the
// GnuTLS libraries behind it: loaded with the program they would cost every command time and memory
// before main, and only serve needs them. The module resolves the rest from the program.
inline constexpr const char* kPreviewServerModule = "velmoria-live-serve.so";
// Its factory, as the module exports it.
inline constexpr const char* kPreviewServerFactory = "velmoria_create_preview_server";
using PreviewServerFactory = PreviewServerControl* (*)(const RenderingService* service,
                                                       std::vector<ServedFolder>* folders);

// Loads the module (beside the program in the build tree, in ../lib/velmoria-live when installed) once
// and makes a server; null with `error` naming the file and the failure.
std::unique_ptr<PreviewServerControl> openPreviewServer(const RenderingService& service,
                                                        std::vector<ServedFolder> folders,
                                                        std::string& error);

}  // namespace velmoria::app
