#include "app/reports/junit_report.hpp"

#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/cli/markup_text.hpp"
#include "app/output/atomic_file.hpp"

namespace velmoria::app {

std::string junitXml(const std::string& name, const std::vector<JUnitCase>& cases) {
    std::vector<std::string> suites;
    std::map<std::string, std::pair<std::size_t, std::size_t>> counts;  // tests, failures
    for (const auto& c : cases) {
        if (!counts.count(c.suite)) suites.push_back(c.suite);
        auto& [tests, failures] = counts[c.suite];
        ++tests;
        if (c.failure) ++failures;
    }
    std::size_t failures = 0;
    for (const auto& [suite, count] : counts) failures += count.second;
    std::string out = std::string(kJUnitMarker) + "\n";
    out += "<testsuites name=\"" + escapeMarkup(name) + "\" tests=\"" + std::to_string(cases.size()) +
           "\" failures=\"" + std::to_string(failures) + "\">\n";
    for (const auto& suite : suites) {
        out += "  <testsuite name=\"" + escapeMarkup(suite) + "\" tests=\"" +
               std::to_string(counts[suite].first) + "\" failures=\"" + std::to_string(counts[suite].second) +
               "\" errors=\"0\">\n";
        out += "    <properties><property name=\"velmoria-live.version\" value=\"" VELMORIA_VERSION
               "\"/></properties>\n";
        for (const auto& c : cases) {
            if (c.suite != suite) continue;
            out += "    <testcase classname=\"" + escapeMarkup(suite) + "\" name=\"" + escapeMarkup(c.name) +
                   "\"";
            if (!c.failure) {
                out += "/>\n";
                continue;
            }
            out += ">\n      <failure message=\"" + escapeMarkup(*c.failure) + "\">" +
                   escapeMarkup(c.details) + "</failure>\n    </testcase>\n";
        }
        out += "  </testsuite>\n";
    }
    out += "</testsuites>\n";
    return out;
}

std::optional<std::string> writeReportFile(const std::string& file, const std::string& bytes) {
    // A temporary name of mkstemp's: a link planted at a predictable name is never followed.
    return replaceFileAtomically(file, bytes);
}

}  // namespace velmoria::app
