#include "platform/foundation/resource_location.hpp"

#include <cstdlib>
#include <system_error>

namespace foundation {

namespace {

constexpr const char* kEnvironment = "VELMORIA_RESOURCES";
constexpr const char* kShared = "share/velmoria-live";

std::filesystem::path executable() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return exe;
}

std::filesystem::path locate() {
    if (const char* env = std::getenv(kEnvironment); env != nullptr && *env != '\0') return env;
    auto folder = executable().parent_path();
    if (folder.empty()) return {};
    // Installed: <prefix>/bin/velmoria-live. Build tree: <build>/velmoria-live, tests in <build>/tests.
    auto installed = (folder.parent_path() / kShared).lexically_normal();
    auto beside = folder / kShared;
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) return installed;
    if (std::filesystem::is_directory(beside, error)) return beside;
    return installed;
}

}  // namespace

std::filesystem::path resourceDirectory() {
    static const std::filesystem::path directory = locate();
    return directory;
}

std::filesystem::path programModule(const std::string& name) {
    const auto folder = executable().parent_path();
    if (folder.empty()) return name;
    std::error_code error;
    const auto beside = folder / name;
    if (std::filesystem::exists(beside, error)) return beside;
    return (folder.parent_path() / "lib" / "velmoria-live" / name).lexically_normal();
}

std::optional<std::string> missingResource() {
    auto root = resourceDirectory();
    const char* env = std::getenv(kEnvironment);
    std::string from = env != nullptr && *env != '\0'
                           ? std::string(" (from $") + kEnvironment + ")"
                           : " (looked up from the program at " + executable().string() + "; set $" +
                                 kEnvironment + " to use another folder)";
    if (root.empty())
        return std::string("cannot find the program's own path in /proc/self/exe; set $") + kEnvironment +
               " to the resource folder";
    std::error_code error;
    if (!std::filesystem::is_directory(root, error))
        return "resource folder missing: " + root.string() + from;
    for (const char* name : {"fonts", "assets", "strings", "example"}) {
        auto path = root / name;
        if (!std::filesystem::is_directory(path, error))
            return "resource folder missing: " + path.string() + from;
    }
    return std::nullopt;
}

}  // namespace foundation
