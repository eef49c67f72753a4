#include "app/activity_renderer.hpp"

#include "app/staged_folder.hpp"

namespace velmoria::app {

std::optional<std::string> writeRender(const PresentationSet& render, const std::filesystem::path& folder,
                                       const std::vector<RenderedFile>& extra) {
    StagedFolder staged(folder);
    bool ok = !staged.path().empty();
    for (const auto* files : {&render.files, &extra}) {
        for (const auto& file : *files) ok = ok && staged.write(file.name, file.bytes);
    }
    ok = ok && staged.write("presentations.json", render.presentationsJson) && staged.commit();
    if (ok) return std::nullopt;
    return staged.error().empty() ? "cannot write " + folder.string() : staged.error();
}

}  // namespace velmoria::app
