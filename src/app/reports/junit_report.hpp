#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmoria::app {

// One test case of a JUnit XML report: an activity's check, or one presentation of a comparison.
struct JUnitCase {
    std::string suite;  // grouped into one <testsuite> per name, in first-seen order
    std::string name;
    std::optional<std::string> failure;  // the message; none: passed
    std::string details;                 // the failure's text
};

// How every report of ours begins, so that a later run may replace it but never a file of the user's.
inline constexpr const char* kJUnitMarker =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- velmoria-live -->";

// JUnit XML as CI systems read it (GitLab, Jenkins, GitHub test reporters).
std::string junitXml(const std::string& name, const std::vector<JUnitCase>& cases);

// Writes `bytes` to a temporary name beside `file` and renames it into place; an error message or none.
std::optional<std::string> writeReportFile(const std::string& file, const std::string& bytes);

}  // namespace velmoria::app
