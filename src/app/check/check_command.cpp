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

constexpr const char* kUsage =
    "usage: velmoria-live check ACTIVITY_DIR... [--now TIME] [--json | --github] [--strict] [--junit FILE]\n"
    "       velmoria-live check --example [--now TIME] [--json]   (the activity shipped with the program)\n"
    "       velmoria-live check --attributes FILE (--state FILE | --push FILE) [--id ID] [--now TIME] "
    "[--json]\n"
    "       velmoria-live check --push FILE [--now TIME] [--json]   (a start push carries its attributes)\n"
    "       velmoria-live check --companions FILE [--json]\n"
    "\n"
    "Decodes each activity's attributes and content state as the phone would and gives the phone's\n"
    "verdict: where a file fails to decode (its line and column), and what the phone or APNs would\n"
    "refuse of a payload that decodes (a content state or push over 4096 bytes, no timestamp, an event\n"
    "other than start, update and end, a start push that starts nothing). Under the verdict come the\n"
    "warnings (what the phone may not read as meant) and the lints (what it passes over: unknown\n"
    "members, times in milliseconds, items never shown and why), then the resolved and selected items\n"
    "with both deep links.\n"
    "\n"
    "  ACTIVITY_DIR...    folders with attributes.json, state.json or push.json, and optionally\n"
    "                     activity.json ({\"id\": ..., \"now\": ...}) and app-groups/; a push.json whose\n"
    "                     aps.event is \"start\" needs no attributes.json: its aps.attributes are read\n"
    "  --now TIME         ISO 8601 with a zone (2026-12-18T09:00:00Z) or seconds since 1970;\n"
    "                     default: activity.json's now, else the clock\n"
    "  --id ID            the activity identifier (default: activity.json's id, else the folder's name)\n"
    "  --app-groups DIR   the application-group containers (default: $VELMORIA_APP_GROUPS, else\n"
    "                     ACTIVITY_DIR/app-groups)\n"
    "  --bundle-info FILE the extension's bundle information (default: $VELMORIA_BUNDLE_INFO, else\n"
    "                     the one shipped with the program)\n"
    "  --companions FILE  check a companion file on its own\n"
    "  --strict           warnings and lints fail too\n"
    "  --json             one JSON line per activity\n"
    "  --junit FILE.xml   also write the verdicts as JUnit XML (a test case per activity), replacing\n"
    "                     only a file that velmoria-live wrote\n"
    "  --github           each failure, warning and lint as a GitHub Actions annotation\n"
    "                     (::error file=...,line=...,col=...::message), shown on the pull request;\n"
    "                     --format github is the same\n"
    "\n"
    "Exit status: 0 when every activity passes, 1 when one fails (or, with --strict, warns), 2 usage.\n";

void writeKeys(json::Writer& w, const char* name, const std::vector<CheckedItem>& items) {
    w.key(name).beginArray();
    for (const auto& i : items) w.string(i.key);
    w.endArray();
}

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

int checkCompanions(const std::filesystem::path& file, Format format, std::vector<CheckReport>& reports) {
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
        std::cout << file.string() << ": ok\n  id " << printable(record->id) << "\n";
        for (const auto& l : checkedItems(record->items))
            std::cout << "  " << l.key << "  " << l.kind << "  ends " << l.ends << "\n";
    } else {
        printErrors(errors, format);
    }
    reports.push_back({file.string(), errors});
    return errors.empty() ? 0 : 1;
}

void printCheck(const ActivityCheck& check, Format format, bool strict) {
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
    auto options = kActivityOptions;
    options.insert({"--companions", "--format", "--junit"});
    Arguments arguments(options, {kExampleFlag, "--json", "--github", "--strict", "--help"});
    if (auto status = readArguments(arguments, args, "check", kUsage)) return *status;
    Format format = arguments.has("--json") ? Format::json : Format::text;
    if (arguments.has("--github")) format = Format::github;
    if (auto name = arguments.value("--format")) {
        if (*name != "text" && *name != "github") {
            std::cerr << "velmoria-live check: --format: give text or github\n";
            return 2;
        }
        if (*name == "github") format = Format::github;
    }
    if (arguments.has("--json") && format != Format::json) {
        std::cerr << "velmoria-live check: --json and GitHub annotations exclude each other: give one\n";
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
        return checkCompanions(*companions, format, reports);
    }
    auto sources = activitySources(arguments, true, problem);
    if (!sources) {
        std::cerr << "velmoria-live check: " << problem << "\n\n" << kUsage;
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
        } else {
            if (sources->size() > 1 && &source != &sources->front()) std::cout << "\n";
            printCheck(check, format, strict);
        }
    }
    if (sources->size() > 1 && format != Format::json)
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
