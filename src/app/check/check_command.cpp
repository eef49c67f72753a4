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
    "usage: velmoria-live check ACTIVITY_DIR [--now TIME] [--json | --format F]\n"
    "       velmoria-live check --example [--now TIME] [--json]   (the activity shipped with the program)\n"
    "       velmoria-live check --attributes FILE (--state FILE | --push FILE) [--id ID] [--now TIME] "
    "[--json]\n"
    "       velmoria-live check --push FILE [--now TIME] [--json]   (a start push carries its attributes)\n"
    "       velmoria-live check --companions FILE [--json]\n"
    "\n"
    "Decodes an activity's attributes and content state as the phone would, names the file and the\n"
    "point of any failure, and prints the resolved and selected items with both deep links.\n"
    "\n"
    "  ACTIVITY_DIR       a folder with attributes.json, state.json or push.json, and optionally\n"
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
    "  --json             machine-readable output\n"
    "  --junit FILE.xml   also write the verdict as JUnit XML (one test case, its failures), replacing\n"
    "                     only a file that velmoria-live wrote\n"
    "  --format F         text (default), or github: each failure as a GitHub Actions annotation\n"
    "                     (::error file=...,line=...,col=...::message), shown on the pull request\n"
    "\n"
    "Exit status: 0 when everything decodes, 1 when an input fails, 2 for usage errors.\n";

void writeKeys(json::Writer& w, const char* name, const std::vector<CheckedItem>& items) {
    w.key(name).beginArray();
    for (const auto& i : items) w.string(i.key);
    w.endArray();
}

enum class Format { text, json, github };

void printErrors(const std::vector<InputError>& errors, Format format) {
    for (const auto& e : errors)
        std::cout << (format == Format::github ? githubAnnotation(e) : e.describe()) << "\n";
}

// What a run checked, for --junit.
struct CheckReport {
    std::optional<std::string> junit;
    std::string name;
    std::vector<InputError> errors;
};

int checkCompanions(const std::filesystem::path& file, Format format, CheckReport& report) {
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
            errors.push_back(decodingError(file, decoded.error()));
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
    report.name = file.string();
    report.errors = errors;
    return errors.empty() ? 0 : 1;
}

int checkWith(const std::vector<std::string>& args, CheckReport& report) {
    auto options = kActivityOptions;
    options.insert({"--companions", "--format", "--junit"});
    Arguments arguments(options, {kExampleFlag, "--json", "--help"});
    if (auto status = readArguments(arguments, args, "check", kUsage)) return *status;
    Format format = arguments.has("--json") ? Format::json : Format::text;
    if (auto name = arguments.value("--format")) {
        if (arguments.has("--json") || (*name != "text" && *name != "github")) {
            std::cerr << "velmoria-live check: --format: give text or github (not with --json)\n";
            return 2;
        }
        if (*name == "github") format = Format::github;
    }
    bool asJson = format == Format::json;
    report.junit = arguments.value("--junit");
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
        return checkCompanions(*companions, format, report);
    }
    auto sources = activitySources(arguments, false, problem);
    if (!sources) {
        std::cerr << "velmoria-live check: " << problem << "\n\n" << kUsage;
        return 2;
    }
    const ActivitySource& source = sources->front();

    ActivityCheck check = checkActivity(loadActivity(source), now);
    report.name = source.name;
    report.errors = check.errors;
    if (asJson) {
        json::Writer w;
        writeCheck(w, check);
        std::cout << w.str() << "\n";
        return check.ok() ? 0 : 1;
    }

    if (!check.ok()) {
        printErrors(check.errors, format);
        return 1;
    }
    std::cout << printable(source.name) << ": ok (id " << printable(check.id) << ", now "
              << formatTime(check.at) << ")\n";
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
    return 0;
}

}  // namespace

int runCheck(const std::vector<std::string>& args) {
    CheckReport report;
    int status = checkWith(args, report);
    if (!report.junit || status == 2) return status;
    std::vector<JUnitCase> cases{{"check", report.name, std::nullopt, ""}};
    if (!report.errors.empty()) {
        cases[0].failure = report.errors.front().describe();
        for (const auto& e : report.errors) cases[0].details += e.describe() + "\n";
    }
    auto error = reportTargetProblem(*report.junit, kJUnitMarker);
    if (!error) error = writeReportFile(*report.junit, junitXml("velmoria-live check", cases));
    if (error) {
        std::cerr << "velmoria-live check: " << printable(*error) << "\n";
        return 1;
    }
    return status;
}

}  // namespace velmoria::app
