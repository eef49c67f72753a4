#include "app/check/check_command.hpp"

#include <cstdio>
#include <iostream>

#include "app/check/activity_check.hpp"
#include "app/cli/iso_time.hpp"
#include "app/cli/printable_text.hpp"
#include "app/input/command_support.hpp"
#include "app/rendering/selection_summary.hpp"
#include "app/reports/compare_report.hpp"
#include "app/reports/github_annotation.hpp"
#include "platform/foundation/file_contents.hpp"
#include "platform/json/writer.hpp"
#include "resolution/activity_companions.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria::app {

namespace {

enum class Format { text, json, github };

void printErrors(const std::vector<InputError>& errors, Format format, const char* level = "error",
                 const char* lead = "") {
    for (const auto& e : errors) {
        if (format == Format::github)
            std::cout << githubAnnotation(e, level) << "\n";
        else
            std::cout << lead << printable(e.describe()) << "\n";
    }
}

// One activity's verdict for --junit.
struct CheckReport {
    std::string name;
    std::vector<InputError> failures;
};

int checkCompanions(const std::filesystem::path& file, Format format, bool quiet,
                    std::vector<CheckReport>& reports) {
    bool asJson = format == Format::json;
    std::vector<InputError> errors;
    std::optional<VelmoriaActivityCompanions::Record> record;
    auto bytes = foundation::readFileContents(file, VelmoriaActivityCompanions::maxFileSize);
    if (!bytes.ok()) {
        errors.push_back(fileError(file, bytes.error()));
    } else {
        auto decoded = json::decode<VelmoriaActivityCompanions::Record>(bytes.value());
        if (decoded.ok())
            record = std::move(decoded).value();
        else
            errors.push_back(decodingError(file, decoded.error(), bytes.value(), InputDocument::companions));
    }
    if (asJson) {
        json::Writer w;
        w.beginObject().member("ok", errors.empty());
        writeErrors(w, errors);
        if (record) {
            w.member("id", record->id);
            writeKeys(w, "items", checkedItems(record->items));
        }
        w.endObject();
        std::cout << w.str() << "\n";
    } else if (errors.empty()) {
        std::cout << file.string() << ": ok\n";
        if (!quiet) std::cout << "  id " << printable(record->id) << "\n";
        for (const auto& l : quiet ? std::vector<CheckedItem>{} : checkedItems(record->items))
            std::cout << "  " << l.key << "  " << l.kind << "  ends " << l.ends << "\n";
    } else {
        printErrors(errors, format);
    }
    reports.push_back({file.string(), errors});
    return errors.empty() ? 0 : 1;
}

// `quiet`: the verdict alone, without the items.
void printCheck(const ActivityCheck& check, Format format, bool strict, bool quiet) {
    printErrors(check.errors, format);
    // The phone stops at the first failure of a file; these come after it.
    for (const auto& n : check.notes) {
        InputError also = n;
        also.message += " [also found; the phone reports only the first failure]";
        printErrors({also}, format, "notice", "  also: ");
    }
    if (!check.errors.empty()) return;
    printErrors(check.refusals, format, "error", "refused: ");
    if (check.passes(strict)) {
        std::cout << printable(check.name) << ": ok (id " << printable(check.id) << ", now "
                  << formatTime(check.at) << ")\n";
    } else {
        std::cout << printable(check.name) << ": fails (id " << printable(check.id) << ", now "
                  << formatTime(check.at) << ")\n";
    }
    printErrors(check.warnings, format, strict ? "error" : "warning", "  warning: ");
    printErrors(check.lints, format, strict ? "error" : "notice", "  lint: ");
    if (quiet) return;
    auto print = [](const char* title, const std::vector<CheckedItem>& items) {
        std::cout << title << (items.empty() ? " none\n" : "\n");
        for (const auto& l : items) {
            char row[160];
            std::snprintf(row, sizeof row, "  %-8s %-18s ends %s\n", l.key.c_str(), l.kind.c_str(),
                          l.ends.c_str());
            std::cout << row;
        }
    };
    print("resolved:", check.resolved);
    print("selected:", check.selected);
    std::cout << "main:           " << check.mainKey.value_or("none") << "\n"
              << "lock screen:    " << check.lockScreenURL.value_or("none") << "\n"
              << "dynamic island: " << check.dynamicIslandURL.value_or("none") << "\n";
}

int checkWith(const std::vector<std::string>& args, std::optional<std::string>& junit,
              std::vector<CheckReport>& reports) {
    Arguments arguments;
    if (auto status = readArguments("check", args, arguments)) return *status;
    Format format = arguments.has("--json") ? Format::json : Format::text;
    if (arguments.has("--github")) {
        if (arguments.has("--json")) {
            std::cerr << "velmoria-live check: --json and GitHub annotations exclude each other: give one\n";
            return 2;
        }
        format = Format::github;
    }
    const bool quiet = arguments.has("--quiet");
    if (quiet && format != Format::text) {
        std::cerr << "velmoria-live check: --quiet goes with text output, not --json or --github\n";
        return 2;
    }
    const bool strict = arguments.has("--strict");
    junit = arguments.value("--junit");
    std::string problem;
    auto now = nowOption(arguments, problem);
    if (!problem.empty()) {
        std::cerr << "velmoria-live check: " << problem << "\n";
        return 2;
    }
    if (auto companions = arguments.value("--companions")) {
        if (!arguments.positional().empty() || arguments.value("--attributes") ||
            arguments.value("--state")) {
            std::cerr << "velmoria-live check: --companions checks a companion file on its own\n";
            return 2;
        }
        return checkCompanions(*companions, format, quiet, reports);
    }
    auto sources = activitySources(arguments, true, problem);
    if (!sources) {
        std::cerr << "velmoria-live check: " << problem << "\n";
        return 2;
    }

    std::size_t failed = 0;
    for (const ActivitySource& source : *sources) {
        ActivityCheck check = checkActivity(source, now);
        const bool passes = check.passes(strict);
        if (!passes) ++failed;
        CheckReport& report = reports.emplace_back();
        report.name = source.name;
        report.failures = check.errors;
        report.failures.insert(report.failures.end(), check.refusals.begin(), check.refusals.end());
        if (strict) {
            report.failures.insert(report.failures.end(), check.warnings.begin(), check.warnings.end());
            report.failures.insert(report.failures.end(), check.lints.begin(), check.lints.end());
        }
        if (format == Format::json) {
            json::Writer w;
            writeCheck(w, check);
            std::cout << w.str() << "\n";
        } else if (!quiet || !passes) {
            if (sources->size() > 1 && !quiet && &source != &sources->front()) std::cout << "\n";
            printCheck(check, format, strict, quiet);
        }
    }
    if (quiet)
        std::cout << "checked " << sources->size() << ": " << sources->size() - failed << " ok, " << failed
                  << " failed\n";
    else if (sources->size() > 1 && format != Format::json)
        std::cout << "\nchecked " << sources->size() << ": " << sources->size() - failed << " ok, " << failed
                  << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace

int runCheck(const std::vector<std::string>& args) {
    std::optional<std::string> junit;
    std::vector<CheckReport> reports;
    int status = checkWith(args, junit, reports);
    if (!junit || status == 2) return status;
    std::vector<JUnitCase> cases;
    for (const auto& report : reports) {
        JUnitCase& c = cases.emplace_back(JUnitCase{"check", report.name, std::nullopt, ""});
        if (report.failures.empty()) continue;
        c.failure = report.failures.front().describe();
        for (const auto& e : report.failures) c.details += e.describe() + "\n";
    }
    auto error = reportTargetProblem(*junit, kJUnitMarker);
    if (!error) error = writeReportFile(*junit, junitXml("velmoria-live check", cases));
    if (error) {
        std::cerr << "velmoria-live check: " << printable(*error) << "\n";
        return 1;
    }
    return status;
}

}  // namespace velmoria::app
