#pragma once

#include <string>

namespace velmoria {

// "2025-03" becomes "March 2025"; a text that is no "yyyy-MM" month is returned unchanged.
std::string monthLabel(const std::string& month);

// The same through ICU's parse and format, which monthLabel leaves the months it does not name itself.
std::string monthLabelByIcu(const std::string& month);

}  // namespace velmoria
