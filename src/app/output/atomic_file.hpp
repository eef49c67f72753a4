#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace velmoria::app {

// Replaces `file` with `bytes` so that a reader (or a crash) sees the old file or the new one,
// never part of either: written to a temporary file in the same folder, flushed to disk, renamed
// over the file. The file keeps its permissions. Returns the error, naming the file, if any.
std::optional<std::string> replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Between a file's name and the temporary's six random letters: ".state.json.velmoria-tmp.Ab3xYz".
inline constexpr const char* kTemporaryMark = ".velmoria-tmp.";

// Whether `name` is a temporary that replaceFileAtomically made for one of `files` (and a crash left).
bool isStaleTemporary(const std::string& name, const std::set<std::string>& files);
// Removes such temporaries from `folder`, and nothing else.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::set<std::string>& files);

}  // namespace velmoria::app
