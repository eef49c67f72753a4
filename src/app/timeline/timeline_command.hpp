#pragma once

#include <string>
#include <vector>

#include "platform/widget/widget_runtime.hpp"

namespace velmoria::app {

// velmoria-live timeline: every instant in a window at which the activity's selection changes.
int runTimeline(const widget::ActivityHost& host, const std::vector<std::string>& args);

}  // namespace velmoria::app
