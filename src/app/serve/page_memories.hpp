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

// The presentation memories of the pages that asked last, at most `pages` of them: the one asked least
// recently is forgotten first (a request still drawing with it keeps it until it is done).
class PageMemories {
  public:
    explicit PageMemories(std::size_t pages = kPageMemories) : pages_(pages) {}

    std::shared_ptr<PresentationMemory> of(const std::string& page);

  private:
    std::size_t pages_;
    std::mutex mutex_;
    std::list<std::pair<std::string, std::shared_ptr<PresentationMemory>>> recent_;  // most recent first
};

}  // namespace velmoria::app
