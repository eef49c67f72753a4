#include "platform/foundation/app_group_containers.hpp"

#include <system_error>

#include "platform/foundation/platform.hpp"

namespace foundation {

namespace {

// One path component that stays where it is put: not empty, ".", "..", nor holding '/' or NUL.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> AppGroupContainers::containerURL(std::string_view id) const {
    if (!root_) return std::nullopt;
    if (!isPlainName(id)) return std::nullopt;
    std::filesystem::path container = *root_ / std::filesystem::path(std::string(id));
    std::error_code error;
    if (!std::filesystem::is_directory(container, error)) return std::nullopt;
    return container;
}

bool AppGroupContainers::provide(std::string_view id, std::string_view fileName, std::string bytes) {
    if (!isPlainName(id) || !isPlainName(fileName)) return false;
    provided_[{std::string(id), std::string(fileName)}] =
        std::make_shared<const std::string>(std::move(bytes));
    return true;
}

FileContents AppGroupContainers::contentsOf(std::string_view id, std::string_view fileName,
                                            std::size_t limit) const {
    if (auto given = provided_.find(std::pair<std::string, std::string>(id, fileName));
        given != provided_.end()) {
        if (given->second->size() > limit)
            return {"", std::string(fileName) + " (given in memory): larger than " + std::to_string(limit) +
                            " bytes"};
        return {*given->second, ""};
    }
    if (!isPlainName(fileName)) return {"", std::string(fileName) + ": not a file name"};
    auto container = containerURL(id);
    if (!container) return {"", "no container for the group " + std::string(id)};
    return readFileContents(*container / std::string(fileName), limit);
}

const AppGroupContainers& AppGroupContainers::current() {
    return PlatformScope::current().appGroups;
}

}  // namespace foundation
