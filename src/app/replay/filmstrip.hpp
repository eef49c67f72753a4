#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/rendering/rendering_service.hpp"
#include "app/replay/replay.hpp"

namespace velmoria::app {

// One row of a filmstrip sheet: a frame's label and its image of one presentation kind.
struct SheetRow {
    std::string time;    // "2026-12-18T09:22:30Z"
    std::string event;   // "dropped pushes/03-six-late.json"
    std::string note;    // "lock screen only, stale", or empty
    std::string png;     // the frame's image of this kind as rendered; empty: the phone shows nothing then
    std::string absent;  // what the row says when there is no image
};

// A PNG sheet, one row per frame, time down the side; images drawn pixel for pixel at `scale`. Each image
// is decoded only while the bands that meet it are drawn, so that a sheet holds a row or two of them
// decoded, not all. Returns the PNG bytes, or fills `error`.
std::string drawSheet(const std::string& title, const std::vector<SheetRow>& rows, int scale,
                      std::string& error);

// The folder each frame of the filmstrip in `folder` is written to, in frame order.
std::vector<std::string> filmstripFolders(const ReplayResult& result, const std::filesystem::path& folder);

// Renders every frame of the replay through the service, side by side on the process's workers, and
// writes `folder`: sheets per presentation kind (filmstrip-lock-screen.png; a sheet per ten frames,
// numbered, for a longer replay), each frame's presentations in a numbered folder as render writes them,
// with frame.json beside them, replay.json and replay.html, which shows the frames' images from their
// folders. Each frame's images are held only until its sheets are drawn, so memory does not grow with
// the frames. Only a folder this program wrote is replaced. Returns the error, if any; `frameFolders` gets
// each frame's folder (empty for a dismissed frame, which draws nothing).
std::optional<std::string> writeFilmstrip(const RenderingService& service, const ActivitySource& source,
                                          const ReplayResult& result, const RenderSettings& settings,
                                          const std::string& replayJson, const std::filesystem::path& folder,
                                          std::vector<std::string>& frameFolders);

}  // namespace velmoria::app
