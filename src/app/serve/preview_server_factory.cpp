// Built into the preview server module only: the one symbol the program looks up in it.
#include <type_traits>

#include "app/serve/preview_server.hpp"
#include "app/serve/preview_server_module.hpp"

extern "C" __attribute__((visibility("default"))) velmoria::app::PreviewServerControl*
velmoria_create_preview_server(const velmoria::app::RenderingService* service,
                               std::vector<velmoria::app::ServedFolder>* folders) {
    static_assert(
        std::is_same_v<decltype(&velmoria_create_preview_server), velmoria::app::PreviewServerFactory>);
    return new velmoria::app::PreviewServer(*service, std::move(*folders));
}
