#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/activity_input.hpp"
#include "app/arguments.hpp"
#include "platform/foundation/string_table.hpp"
#include "platform/widget/device_profile.hpp"
#include "platform/widget/widget_runtime.hpp"

namespace velmoria::app {

enum class ImageFormat { png, svg };

// How every activity of one run is drawn.
struct RenderSettings {
    const widget::DeviceProfile* device = &widget::DeviceProfile::iphone61();
    int scale = 3;
    foundation::Locale locale = foundation::Locale::enUS();
    foundation::TimeZone timeZone = foundation::TimeZone::utc();
    std::optional<ui::LayoutDirection> layoutDirection;  // none: the locale's
    ImageFormat format = ImageFormat::png;
    std::optional<foundation::Date> now;
    const foundation::StringTable* strings = nullptr;
    // How many of one activity's presentations are drawn at once; 1 when activities run side by side.
    unsigned presentationThreads = 1;
};

// The options that set RenderSettings, for every command that draws.
inline const std::set<std::string> kRenderOptions = {
    "--device", "--scale", "--locale", "--time-zone", "--layout-direction", "--format"};

// Reads --now and kRenderOptions into `settings`; returns the usage error, if any.
std::optional<std::string> readRenderSettings(const Arguments& arguments, RenderSettings& settings);

// The program's string tables; returns the error, if any.
std::optional<std::string> loadStrings(foundation::StringTable& strings);

bool parseBoundedInt(const std::string& text, int low, int high, int& out);

// One image of a presentation.
struct RenderedFile {
    std::string name;  // "lock-screen.png"
    std::string bytes;
};

// What one activity came to.
struct ActivityRender {
    std::string name;
    std::vector<InputError> errors;  // the inputs failed: nothing was drawn
    std::string failure;             // drawing failed
    std::vector<RenderedFile> files;
    std::string presentationsJson;  // presentations.json
    std::size_t warnings = 0;

    bool ok() const { return errors.empty() && failure.empty(); }
};

class StagedFolder;

// Writes the images, any extra files and presentations.json into `subfolder` (empty: the top) of
// a folder being staged; false when a write fails (see staged.error()).
bool stageRender(StagedFolder& staged, const std::string& subfolder, const ActivityRender& render,
                 const std::vector<RenderedFile>& extra = {});

// Writes the images, any extra files and presentations.json into `folder` as one complete
// folder, replacing only a folder of ours; returns the error, if any.
std::optional<std::string> writeRender(const ActivityRender& render, const std::filesystem::path& folder,
                                       const std::vector<RenderedFile>& extra = {});

// Decodes, presents through the widget's runtime and draws every presentation, writing nothing.
ActivityRender renderActivity(const ActivitySource& source, const RenderSettings& settings,
                              const widget::ActivityHost& host);

}  // namespace velmoria::app
