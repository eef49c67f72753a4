#include "app/serve/preview_server_module.hpp"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "platform/foundation/resource_location.hpp"

namespace velmoria::app {

std::unique_ptr<PreviewServerControl> openPreviewServer(const RenderingService& service,
                                                        std::vector<ServedFolder> folders,
                                                        std::string& error) {
    // Loaded once and never unloaded: the servers it makes run its code until the process ends.
    static std::once_flag once;
    static PreviewServerFactory factory = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::string path = foundation::programModule(kPreviewServerModule).string();
        // Every symbol now, so that a module that does not fit this program fails here, not mid-request.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = dlerror();
            failure = "cannot load the preview server module " + path + ": " + (why ? why : "unknown error");
            return;
        }
        factory = reinterpret_cast<PreviewServerFactory>(dlsym(module, kPreviewServerFactory));
        if (factory == nullptr)
            failure = "the preview server module " + path + " has no " + kPreviewServerFactory;
    });
    if (factory == nullptr) {
        error = failure;
        return nullptr;
    }
    return std::unique_ptr<PreviewServerControl>(factory(&service, &folders));
}

}  // namespace velmoria::app
