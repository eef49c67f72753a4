#include "app/output/activity_renderer.hpp"

#include "app/output/folder_sweeper.hpp"
#include "app/output/staged_folder.hpp"

namespace velmoria::app {

bool stageRender(StagedFolder& staged, const std::string& subfolder, const PresentationSet& render,
                 const std::vector<RenderedFile>& extra) {
    const std::string prefix = subfolder.empty() ? "" : subfolder + "/";
    bool ok = !staged.path().empty();
    for (const auto* files : {&render.files, &extra}) {
        for (const auto& file : *files) ok = ok && staged.write(prefix + file.name, file.bytes);
    }
    return ok && staged.write(prefix + "presentations.json", render.presentationsJson);
}

std::optional<std::string> writeRender(const PresentationSet& render, const std::filesystem::path& folder,
                                       const std::vector<RenderedFile>& extra, FolderSweeper* sweeper) {
    StagedFolder staged(folder);
    if (stageRender(staged, "", render, extra) && staged.commit(sweeper)) return std::nullopt;
    return staged.error().empty() ? "cannot write " + folder.string() : staged.error();
}

}  // namespace velmoria::app
