#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/json/source_location.hpp"

namespace json {

// Answers `locate` for many paths of one text, as `locate` would: each array's elements, each
// object's members and the line starts are found once, so a lint on each of a thousand items does
// not walk the text a thousand times. Not for use by several threads at once.
class SourceLocator {
  public:
    // `text` must outlive the locator.
    explicit SourceLocator(std::string_view text) : text_(text) {}

    SourceLocation locate(std::string_view path);

  private:
    struct Member {
        std::string key;
        std::size_t name;   // where the name's quote is
        std::size_t value;  // where its value begins
    };

    const std::vector<std::size_t>& elements(std::size_t array);
    const std::vector<Member>& members(std::size_t object);
    void lineAndColumn(std::size_t offset, std::size_t& line, std::size_t& column);

    struct Mark {
        std::size_t line = 1;
        std::size_t column = 1;
    };

    std::string_view text_;
    std::unordered_map<std::size_t, std::vector<std::size_t>> elements_;
    std::unordered_map<std::size_t, std::vector<Member>> members_;
    std::vector<Mark> marks_;  // the line and column at every kMarkSpacing-th byte
};

}  // namespace json
