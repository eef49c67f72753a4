#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/rendering/rendering_service.hpp"

namespace velmoria::app {

class StagedFolder;

// Writes the images, any extra files and presentations.json into `subfolder` (empty: the top) of
// a folder being staged; false when a write fails (see staged.error()).
bool stageRender(StagedFolder& staged, const std::string& subfolder, const PresentationSet& render,
                 const std::vector<RenderedFile>& extra = {});

// Writes the images, any extra files and presentations.json into `folder` as one complete
// folder, replacing only a folder of ours (removed by `sweeper` when one is given); returns the error,
// if any.
std::optional<std::string> writeRender(const PresentationSet& render, const std::filesystem::path& folder,
                                       const std::vector<RenderedFile>& extra = {},
                                       class FolderSweeper* sweeper = nullptr);

}  // namespace velmoria::app
