#pragma once

#include <string>
#include <vector>

#include "platform/widget/widget_runtime.hpp"

namespace velmoria::app {

// velmoria-live render: every presentation of one or many activities, as the phone would draw
// them, with what was shrunk or cut.
int runRender(const widget::ActivityHost& host, const std::vector<std::string>& args);

}  // namespace velmoria::app
