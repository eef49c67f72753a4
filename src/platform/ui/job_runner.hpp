#pragma once

#include <cstddef>
#include <functional>

namespace ui {

// Runs job(i) for every i below count side by side and returns true when all are done, or returns false at
// once, having run none, when no other thread could help now. What the framework is given by its host to
// spread a long layout over the host's threads; unset or false, the work is done in turn.
using JobRunner = std::function<bool(std::size_t count, const std::function<void(std::size_t)>& job)>;

}  // namespace ui
