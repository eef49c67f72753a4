#include "app/reports/golden_manifest.hpp"

#include <system_error>

#include "app/cli/iso_time.hpp"
#include "platform/foundation/file_contents.hpp"
#include "platform/json/document.hpp"
#include "platform/json/writer.hpp"
#include "platform/ui/text/font_library.hpp"

namespace velmoria::app {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

void writePairs(json::Writer& w, const char* name, const Pairs& pairs) {
    w.key(name).beginObject();
    for (const auto& [key, value] : pairs) w.member(key, value);
    w.endObject();
}

std::optional<Pairs> readPairs(const json::Value& root, const char* name) {
    auto object = root.member(name);
    if (!object || object->type() != json::ValueType::object) return std::nullopt;
    Pairs pairs;
    bool ok = true;
    object->forEachMember([&](std::string_view key, const json::Value& value) {
        if (value.type() != json::ValueType::string) {
            ok = false;
            return;
        }
        pairs.emplace_back(std::string(key), std::string(value.string()));
    });
    if (!ok) return std::nullopt;
    return pairs;
}

const std::string* find(const Pairs& pairs, const std::string& key) {
    for (const auto& [k, v] : pairs)
        if (k == key) return &v;
    return nullptr;
}

// "key: A in the goldens, B now" for every key of either side whose values differ.
std::vector<std::string> differences(const Pairs& earlier, const Pairs& now, const std::string& prefix) {
    std::vector<std::string> out;
    auto line = [&](const std::string& key, const std::string* was, const std::string* is) {
        out.push_back(prefix + key + ": " + (was ? *was : "none") + " in the goldens, " +
                      (is ? *is : "none") + " now");
    };
    for (const auto& [key, value] : now) {
        const std::string* was = find(earlier, key);
        if (!was || *was != value) line(key, was, &value);
    }
    for (const auto& [key, value] : earlier)
        if (!find(now, key)) line(key, &value, nullptr);
    return out;
}

}  // namespace

GoldenManifest goldenManifest(const PresentationSet& set, ImageFormat format) {
    GoldenManifest m;
    m.version = VELMORIA_VERSION;
    m.settings = {{"device", set.device},
                  {"scale", std::to_string(set.scale)},
                  {"locale", set.locale},
                  {"timeZone", set.timeZone},
                  {"layoutDirection", set.layoutDirection},
                  {"format", format == ImageFormat::svg ? "svg" : "png"},
                  {"now", formatTime(set.now)}};
    // The faces load once per process, so their list is read once too.
    static const Pairs fonts = [] {
        Pairs list;
        if (const auto& library = ui::FontLibrary::shared().library) {
            for (const auto& face : library->faces()) {
                std::filesystem::path path(face.path);
                std::error_code error;
                auto size = std::filesystem::file_size(path, error);
                std::string name = path.filename().string();
                if (!find(list, name))
                    list.emplace_back(name, error ? "unreadable" : std::to_string(size) + " bytes");
            }
        }
        return list;
    }();
    m.fonts = fonts;
    // The stand-ins are laid out with the phone's metrics from a profile; the phone's own fonts with none.
    static const std::optional<std::string> profile = []() -> std::optional<std::string> {
        const auto& library = ui::FontLibrary::shared().library;
        if (!library || !library->profile()) return std::nullopt;
        std::filesystem::path path(ui::FontLibrary::defaultOptions().profilePath);
        std::error_code error;
        auto size = std::filesystem::file_size(path, error);
        return path.filename().string() + ", " + (error ? "unreadable" : std::to_string(size) + " bytes");
    }();
    m.metricsProfile = profile;
    return m;
}

std::string encodeManifest(const GoldenManifest& manifest) {
    json::Writer w;
    w.beginObject().member("program", "velmoria-live").member("version", manifest.version);
    writePairs(w, "settings", manifest.settings);
    writePairs(w, "fonts", manifest.fonts);
    w.key("metricsProfile");
    if (manifest.metricsProfile)
        w.string(*manifest.metricsProfile);
    else
        w.null();
    w.endObject();
    return json::pretty(w.str()) + "\n";
}

std::optional<GoldenManifest> readGoldenManifest(const std::filesystem::path& folder) {
    auto bytes = foundation::readFileContents(folder / kGoldenManifestName, 1 << 20);
    if (!bytes.ok()) return std::nullopt;
    auto doc = json::Document::parse(bytes.value());
    if (!doc.ok()) return std::nullopt;
    auto root = doc.value().root();
    auto version = root.member("version");
    auto settings = readPairs(root, "settings");
    auto fonts = readPairs(root, "fonts");
    if (!version || version->type() != json::ValueType::string || !settings || !fonts) return std::nullopt;
    GoldenManifest m{std::string(version->string()), *settings, *fonts, std::nullopt};
    if (auto profile = root.member("metricsProfile"); profile && profile->type() == json::ValueType::string)
        m.metricsProfile = std::string(profile->string());
    return m;
}

std::vector<std::string> settingsDifferences(const GoldenManifest& earlier, const GoldenManifest& now) {
    return differences(earlier.settings, now.settings, "");
}

std::vector<std::string> toolDifferences(const GoldenManifest& earlier, const GoldenManifest& now) {
    std::vector<std::string> out;
    if (earlier.version != now.version)
        out.push_back("version: " + earlier.version + " in the goldens, " + now.version + " now");
    for (auto& line : differences(earlier.fonts, now.fonts, "font ")) out.push_back(std::move(line));
    if (earlier.metricsProfile != now.metricsProfile)
        out.push_back("metrics profile: " + earlier.metricsProfile.value_or("none") + " in the goldens, " +
                      now.metricsProfile.value_or("none") + " now");
    return out;
}

}  // namespace velmoria::app
