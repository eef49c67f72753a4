#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "app/rendering/presentation_memory.hpp"

namespace velmoria::app {

// Pages whose images the server keeps for their next answer: a browser tab or two and a few scripts.
inline constexpr std::size_t kPageMemories = 16;
// And what they may hold in all: a page at 3x keeps about 7 MB (its big images' rows and bands, to compare).
inline constexpr std::size_t kPageMemoryBytes = std::size_t{64} << 20;

// The presentation memories of the pages that asked last, at most `pages` of them: the one asked least
// recently is forgotten first (a request still drawing with it keeps it until it is done), also while
// they hold more than `bytes` (the one asking is kept).
class PageMemories {
  public:
    explicit PageMemories(std::size_t pages = kPageMemories, std::size_t bytes = kPageMemoryBytes)
        : pages_(pages), bytes_(bytes) {}

    std::shared_ptr<PresentationMemory> of(const std::string& page);

  private:
    std::size_t pages_;
    std::size_t bytes_;
    std::mutex mutex_;
    std::list<std::pair<std::string, std::shared_ptr<PresentationMemory>>> recent_;  // most recent first
};

}  // namespace velmoria::app
