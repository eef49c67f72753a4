#include "app/serve/preview_server_module.hpp"

#include <mutex>
#include <string>

#include "platform/foundation/module_function.hpp"

namespace velmoria::app {

std::unique_ptr<PreviewServerControl> openPreviewServer(const RenderingService& service,
                                                        std::vector<ServedFolder> folders,
                                                        std::string& error) {
    // Loaded once and never unloaded: the servers it makes run its code until the process ends.
    static std::once_flag once;
    static PreviewServerFactory factory = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        factory = reinterpret_cast<PreviewServerFactory>(foundation::moduleFunction(
            kPreviewServerModule, kPreviewServerFactory, "preview server module", "", failure));
    });
    if (factory == nullptr) {
        error = failure;
        return nullptr;
    }
    return std::unique_ptr<PreviewServerControl>(factory(&service, &folders));
}

}  // namespace velmoria::app
