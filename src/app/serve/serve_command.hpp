#pragma once

#include <string>
#include <vector>

#include "platform/widget/widget_runtime.hpp"

namespace velmoria::app {

// velmoria-live serve: the live preview of activity folders in the browser.
int runServe(const widget::ActivityHost& host, const std::vector<std::string>& args);

}  // namespace velmoria::app
