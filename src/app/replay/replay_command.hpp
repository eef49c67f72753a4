#pragma once

#include <string>
#include <vector>

#include "platform/widget/widget_runtime.hpp"

namespace velmoria::app {

// velmoria-live replay: a sequence of pushes applied as the phone applies them.
int runReplay(const widget::ActivityHost& host, const std::vector<std::string>& args);

}  // namespace velmoria::app
