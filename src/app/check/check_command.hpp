#pragma once

#include <string>
#include <vector>

namespace velmoria::app {

// velmoria-live check: decodes an activity's inputs, says where they fail, and shows what the
// activity would select and link to.
int runCheck(const std::vector<std::string>& args);

}  // namespace velmoria::app
