#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/rendering/render_settings.hpp"
#include "app/rendering/rendering_service.hpp"

namespace velmoria::app {

// What a folder of earlier images was drawn with, kept beside them (golden.json) when --update writes
// them, so that a later comparison can say why its images differ before it counts pixels.
struct GoldenManifest {
    std::string version;                                        // the program's
    std::vector<std::pair<std::string, std::string>> settings;  // device, scale, locale, ... in that order
    std::vector<std::pair<std::string, std::string>> fonts;     // face file name, its size in bytes
    std::optional<std::string> metricsProfile;  // its file name and size; none: the faces' own
};

inline constexpr const char* kGoldenManifestName = "golden.json";

// The manifest of a drawn set: its settings as drawn, this program's version, the faces it loaded and the
// metrics profile they were laid out with.
GoldenManifest goldenManifest(const PresentationSet& set, ImageFormat format);

std::string encodeManifest(const GoldenManifest& manifest);

// The manifest in `folder`, if it has one that reads.
std::optional<GoldenManifest> readGoldenManifest(const std::filesystem::path& folder);

// Each setting that differs, one line each ("locale: de_DE in the goldens, en_US now"); then, as notes,
// a different program version or faces. Empty when they agree.
std::vector<std::string> settingsDifferences(const GoldenManifest& earlier, const GoldenManifest& now);
std::vector<std::string> toolDifferences(const GoldenManifest& earlier, const GoldenManifest& now);

}  // namespace velmoria::app
