#include "app/preview_server_module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace velmoria::app {

namespace {

std::filesystem::path modulePath() {
    std::error_code error;
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (error || folder.empty()) return kPreviewServerModule;
    // Build tree: beside the program. Installed: <prefix>/bin/velmoria-live, <prefix>/lib/velmoria-live/.
    const auto beside = folder / kPreviewServerModule;
    if (std::filesystem::exists(beside, error)) return beside;
    return (folder.parent_path() / "lib" / "velmoria-live" / kPreviewServerModule).lexically_normal();
}

}  // namespace

std::unique_ptr<PreviewServerControl> openPreviewServer(const RenderingService& service,
                                                        std::vector<ServedFolder> folders,
                                                        std::string& error) {
    // Loaded once and never unloaded: the servers it makes run its code until the process ends.
    static std::once_flag once;
    static PreviewServerFactory factory = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        const std::string path = modulePath().string();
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
