#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/rendering/rendering_service.hpp"
#include "app/reports/junit_report.hpp"

namespace velmoria::app {

// One presentation's image against the earlier one.
struct ComparedImage {
    std::string name;     // "lock-screen.png"
    std::string problem;  // empty: the same; else how it differs ("12 pixels differ (by up to 40)")
    std::size_t differingPixels = 0;
    // Kept only when it differs: the earlier image, the new one and the diff (PNG only).
    std::string reference, current, diff;
    std::vector<std::string> warnings;  // of this presentation
    std::string diffImage;              // where its .diff.png was written, if one was
};

// One activity of a render --compare run.
struct ComparedActivity {
    std::string name;
    std::string failure;  // it could not be drawn or written: why
    std::vector<ComparedImage> images;
    std::vector<std::string> warnings;  // of the payload as a whole
    // The settings the earlier images were drawn with that differ from this run's, one line each.
    std::vector<std::string> settingsDiffer;

    bool differs() const;
};

// The warnings of each presentation image of a drawn set, by image name; the payload's under "".
std::vector<std::pair<std::string, std::vector<std::string>>> warningsByImage(const PresentationSet& set);

// One self-contained HTML page (images inline, no scripts, nothing fetched): every activity and
// presentation with the earlier image, the new one and the diff side by side, the differing
// pixel count and the warnings; the differing ones first.
std::string htmlReport(const std::vector<ComparedActivity>& activities, const std::string& compareDir,
                       bool svg);

// One test case per activity and presentation; an activity that could not be drawn is one case.
std::vector<JUnitCase> junitCases(const std::vector<ComparedActivity>& activities);

// Where a report may go: a new file, or one this program wrote before (it starts with `marker`);
// never a file of the user's. Checked before anything is written.
std::optional<std::string> reportTargetProblem(const std::string& file, const std::string& marker);

inline constexpr const char* kHtmlReportMarker = "<!DOCTYPE html>\n<!-- velmoria-live render report -->";

}  // namespace velmoria::app
