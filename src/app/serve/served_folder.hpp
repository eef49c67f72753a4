#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmoria::app {

// One activity folder the preview server shows.
struct ServedFolder {
    std::string id;  // in the API's paths: the folder's name, made unique
    std::filesystem::path folder;
    bool readOnly = false;  // the built-in example is never written
};

// The served folders for the given paths, ids unique; fills `problem` for a path that is no
// activity folder.
std::optional<std::vector<ServedFolder>> servedFolders(const std::vector<std::string>& paths,
                                                       std::string& problem);

}  // namespace velmoria::app
