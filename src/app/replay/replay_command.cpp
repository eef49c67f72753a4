#include "app/replay/replay_command.hpp"

#include <cstdio>
#include <iostream>
#include <new>
#include <system_error>

#include "app/cli/interruption.hpp"
#include "app/cli/iso_time.hpp"
#include "app/cli/printable_text.hpp"
#include "app/input/command_support.hpp"
#include "app/output/output_plan.hpp"
#include "app/rendering/render_settings.hpp"
#include "app/replay/filmstrip.hpp"
#include "app/replay/replay.hpp"
#include "app/replay/replay_session.hpp"
#include "app/reports/compare_report.hpp"
#include "app/reports/github_annotation.hpp"
#include "app/reports/junit_report.hpp"
#include "platform/json/writer.hpp"

namespace velmoria::app {

namespace {

std::string frameSummary(const ReplayFrame& f, std::size_t index) {
    std::string text = "frame " + std::to_string(index + 1) + ": ";
    if (!f.showsLockScreen()) return text + "nothing shown";
    text += "main " + f.selection.mainKey.value_or("none");
    if (!f.selection.otherKeys.empty()) {
        text += ", others";
        for (const auto& k : f.selection.otherKeys) text += " " + k;
    }
    if (!f.showsIsland()) text += ", lock screen only";
    if (f.stale) text += ", stale";
    return text;
}

void printText(const std::string& name, const std::string& id, const ReplayResult& result,
               foundation::Date from, const std::vector<InputError>& unplaced,
               const std::optional<std::filesystem::path>& out, bool quiet) {
    // Names, ids, file names and event names come from the inputs: printed escaped.
    for (const auto& e : unplaced) std::cout << printable(e.describe()) << " (not replayed)\n";
    std::cout << printable(name) << " (id " << printable(id) << "): " << result.events.size() << " events, "
              << result.frames.size() << (result.frames.size() == 1 ? " frame" : " frames") << " from "
              << formatTime(from) << " to " << formatTime(result.end) << "\n";
    for (const auto& e : quiet ? std::vector<ReplayEvent>{} : result.events) {
        char head[64];
        std::snprintf(head, sizeof head, "%s  %-16s ", formatTime(e.at).c_str(), toString(e.kind));
        std::cout << head;
        if (!e.source.empty()) std::cout << printable(e.source) << ": ";
        std::cout << printable(e.detail);
        if (e.frame) std::cout << "  [" << frameSummary(result.frames[*e.frame], *e.frame) << "]";
        std::cout << "\n";
    }
    if (out) std::cout << "filmstrip: " << printable((*out / "replay.html").string()) << "\n";
}

// One push of the replay and what became of it: why it was dropped or could not be replayed.
struct PushVerdict {
    std::string source, file;
    std::size_t line = 0;  // of a line in a sequence file
    std::vector<std::string> problems;
};

std::vector<PushVerdict> pushVerdicts(const ReplaySession& session) {
    std::vector<PushVerdict> out;
    auto verdictOf = [&](const std::string& source) -> PushVerdict& {
        for (auto& v : out)
            if (v.source == source) return v;
        PushVerdict& v = out.emplace_back();
        v.source = v.file = source;
        // "pushes.jsonl:3" names a line.
        auto colon = source.find_last_of(':');
        if (colon != std::string::npos && colon + 1 < source.size() &&
            source.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
            v.file = source.substr(0, colon);
            v.line = std::stoul(source.substr(colon + 1));
        }
        return v;
    };
    for (const auto& e : session.unplaced)
        verdictOf(e.file).problems.push_back("not replayed: " + e.describe());
    for (const auto& e : session.result.events) {
        if (e.kind == ReplayEventKind::arrived) verdictOf(e.source);
        if (e.kind == ReplayEventKind::dropped && !e.source.empty())
            verdictOf(e.source).problems.push_back("dropped: " + e.detail);
    }
    return out;
}

}  // namespace

int runReplay(const widget::ActivityHost& host, const std::vector<std::string>& args) {
    Arguments arguments;
    auto usage = [](const std::string& problem) {
        std::cerr << "velmoria-live replay: " << problem << "\n";
        return 2;
    };
    if (auto status = readArguments("replay", args, arguments)) return *status;
    if (arguments.has("--json") && arguments.has("--quiet"))
        return usage("--quiet goes with text output, not --json");
    std::optional<foundation::Date> from, to;
    for (auto [name, slot] :
         {std::pair{"--from", &from}, std::pair{"--now", &from}, std::pair{"--to", &to}}) {
        if (auto text = arguments.value(name)) {
            *slot = parseTime(*text);
            if (!*slot) return usage(std::string(name) + ": cannot read \"" + *text + "\"");
        }
    }
    if (arguments.value("--from") && arguments.value("--now"))
        return usage("--now is the same as --from: give one");
    RenderSettings settings;
    if (auto bad = readRenderSettings(arguments, settings)) return usage(*bad);
    std::optional<std::filesystem::path> out;
    if (auto dir = arguments.value("--out")) out = std::filesystem::path(*dir);

    if (arguments.positional().size() > 1) return usage("give one activity folder");
    ReplaySource replaySource;
    if (!arguments.positional().empty())
        replaySource.folder = std::filesystem::path(arguments.positional().front());
    if (auto lines = arguments.value("--pushes")) replaySource.pushLines = std::filesystem::path(*lines);
    if (auto a = arguments.value("--attributes")) replaySource.attributesFile = std::filesystem::path(*a);
    if (auto s = arguments.value("--state")) replaySource.stateFile = std::filesystem::path(*s);
    replaySource.id = arguments.value("--id");
    if (auto groups = arguments.value("--app-groups"))
        replaySource.appGroups = std::filesystem::path(*groups);
    if (auto info = arguments.value("--bundle-info")) replaySource.bundleInfo = std::filesystem::path(*info);
    replaySource.from = from;
    replaySource.to = to;

    ReplayOpening opening = openReplay(replaySource);
    if (!opening.session) {
        // Usage problems go to the error stream, input failures to the output, as check prints them.
        for (const auto& p : opening.problems) {
            if (opening.status == 2)
                std::cerr << "velmoria-live replay: " << printable(p) << "\n";
            else
                std::cout << printable(p) << "\n";
        }
        if (opening.status == 2 && !replaySource.folder && !replaySource.pushLines)
            std::cerr << "Run 'velmoria-live replay --help' for its options.\n";
        return opening.status;
    }
    const ReplaySession& session = *opening.session;
    const ReplayResult& result = session.result;

    if (out) {
        // Never into or over an input, and only over a folder of ours.
        OutputPlan plan =
            planOutputs({session.activity}, OutputRequest{out, std::nullopt, false}, {session.pushes});
        if (!plan.ok()) {
            std::cout << "velmoria-live replay: " << printable(plan.problem) << "\n";
            return 1;
        }
        out = plan.outputs.front().out;
    }

    std::vector<std::string> folders;
    if (out) {
        std::string error;
        auto service = RenderingService::open(host, error);
        if (!service) {
            std::cerr << "velmoria-live replay: " << error << "\n";
            return 1;
        }
        // The frame folders are known before they are written: replay.json names them.
        std::optional<std::string> failed;
        try {
            failed = writeFilmstrip(*service, session.activity, result, settings,
                                    replayJson(session, filmstripFolders(result, *out)), *out, folders);
        } catch (const std::bad_alloc&) {
            // The staged folder is gone with the unwinding; an earlier filmstrip stays.
            failed = "out of memory while drawing the filmstrip; nothing written";
        }
        if (failed) {
            std::cout << "velmoria-live replay: " << printable(*failed) << "\n";
            return Interruption::requested() ? Interruption::exitStatus() : 1;
        }
    }
    if (arguments.has("--json"))
        std::cout << replayJson(session, folders);
    else
        printText(session.activity.name, session.id, result, session.from, session.unplaced, out,
                  arguments.has("--quiet"));

    const bool strict = arguments.has("--strict");
    std::vector<PushVerdict> verdicts = pushVerdicts(session);
    std::size_t failed = 0;
    for (const auto& v : verdicts) {
        if (v.problems.empty()) continue;
        if (strict) ++failed;
        if (!arguments.has("--github")) continue;
        for (const auto& problem : v.problems) {
            std::cout << githubAnnotation(InputError{v.file, "dropped", "", problem, v.line, 0, ""},
                                          strict ? "error" : "warning")
                      << "\n";
        }
    }
    if (auto junit = arguments.value("--junit")) {
        std::vector<JUnitCase> cases;
        for (const auto& v : verdicts) {
            JUnitCase& c = cases.emplace_back(JUnitCase{"replay", v.source, std::nullopt, ""});
            if (!strict || v.problems.empty()) continue;
            c.failure = v.problems.front();
            for (const auto& problem : v.problems) c.details += problem + "\n";
        }
        auto error = reportTargetProblem(*junit, kJUnitMarker);
        if (!error) error = writeReportFile(*junit, junitXml("velmoria-live replay", cases));
        if (error) {
            std::cerr << "velmoria-live replay: " << printable(*error) << "\n";
            return 1;
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace velmoria::app
