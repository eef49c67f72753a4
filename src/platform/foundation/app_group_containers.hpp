#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/file_contents.hpp"

namespace foundation {

// The application-group containers the extension is entitled to: one folder per group
// identifier under a root folder.
class AppGroupContainers {
  public:
    AppGroupContainers() = default;  // no containers at all
    explicit AppGroupContainers(std::filesystem::path root) : root_(std::move(root)) {}

    // ROOT/<identifier> when that directory exists. An identifier that could name anything
    // outside the root (empty, ".", "..", or holding '/' or NUL) has no container.
    std::optional<std::filesystem::path> containerURL(std::string_view groupIdentifier) const;

    const std::optional<std::filesystem::path>& root() const { return root_; }

    // Gives a file of a container in memory: contentsOf() reads these bytes instead of the
    // file on disk, so an edited file can be previewed without writing it. False, and nothing
    // given, for an identifier or name that could name anything outside its container.
    bool provide(std::string_view groupIdentifier, std::string_view fileName, std::string bytes);

    // A file of a container: the bytes given by provide(), else CONTAINER/fileName read from
    // disk (at most `limit` bytes either way).
    FileContents contentsOf(std::string_view groupIdentifier, std::string_view fileName,
                            std::size_t limit) const;

    static const AppGroupContainers& current();

  private:
    std::optional<std::filesystem::path> root_;
    // Shared, so that copying a platform for each request does not copy the bytes.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const std::string>> provided_;
};

}  // namespace foundation
