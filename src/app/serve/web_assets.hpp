#pragma once

#include <string_view>
#include <vector>

namespace velmoria::app {

// One file of the preview page, built into the program from src/app/web.
struct WebAsset {
    std::string_view path;  // "/index.html"
    std::string_view contentType;
    std::string_view bytes;
};

const std::vector<WebAsset>& webAssets();

}  // namespace velmoria::app
