#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/rendering_service.hpp"

namespace velmoria::app {

// Writes the images, any extra files and presentations.json into `folder` as one complete
// folder; returns the error, if any.
std::optional<std::string> writeRender(const PresentationSet& render, const std::filesystem::path& folder,
                                       const std::vector<RenderedFile>& extra = {});

}  // namespace velmoria::app
