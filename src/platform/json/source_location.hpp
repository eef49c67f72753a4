#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace json {

// Where a coding path ("items[2].monthly.updatedAt") points in a JSON text. Looked up only after
// decoding failed or a lint needs it, so the decoder itself keeps no positions.
struct SourceLocation {
    // 1-based, as syntax errors count them (columns in characters); 0 when nothing was found.
    std::size_t line = 0;
    std::size_t column = 0;
    // The whole path was found: the location is its member's name, or its element. Otherwise it
    // is the deepest value found on the way, such as the object that lacks a key.
    bool exact = false;
    // The value the path names, as bytes of the text (exact only).
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    // The member names of the object that holds, or should hold, the path's last key.
    std::vector<std::string> siblings;
};

// `text` must be one JSON text; of repeated member names the first counts, as in decoding.
SourceLocation locate(std::string_view text, std::string_view path);

// The line and column of a byte offset in `text`.
void lineAndColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column);

// The Damerau-Levenshtein distance (adjacent swaps count one) of two names, or `limit` + 1 when it
// is larger than `limit`: enough to tell a near miss.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit);

}  // namespace json
