#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria::app {

// Replaces `file` with `bytes` so that a reader (or a crash) sees the old file or the new one,
// never part of either: written to a temporary file in the same folder, flushed to disk, renamed
// over the file. The file keeps its permissions. Returns the error, naming the file, if any.
std::optional<std::string> replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace velmoria::app
