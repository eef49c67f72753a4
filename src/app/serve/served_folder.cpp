#include "app/serve/served_folder.hpp"

#include <set>

#include "app/input/activity_input.hpp"

namespace velmoria::app {

std::optional<std::vector<ServedFolder>> servedFolders(const std::vector<std::string>& paths,
                                                       std::string& problem) {
    std::vector<ServedFolder> out;
    std::set<std::string> taken;
    for (const auto& path : paths) {
        auto source = ActivitySource::fromFolder(path, problem);
        if (!source) return std::nullopt;
        std::string id = source->name;
        for (int n = 2; !taken.insert(id).second; ++n) id = source->name + "-" + std::to_string(n);
        out.push_back({id, path, false});
    }
    return out;
}

}  // namespace velmoria::app
