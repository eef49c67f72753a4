#include "app/replay_command.hpp"

#include <cstdio>
#include <iostream>
#include <system_error>

#include "app/command_support.hpp"
#include "app/filmstrip.hpp"
#include "app/interruption.hpp"
#include "app/iso_time.hpp"
#include "app/output_plan.hpp"
#include "app/push_sequence.hpp"
#include "app/render_settings.hpp"
#include "app/replay.hpp"
#include "platform/json/writer.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria::app {

namespace {

constexpr const char* kUsage =
    "usage: velmoria-live replay ACTIVITY_DIR [--pushes FILE.jsonl] [--from TIME] [--to TIME] [--json]\n"
    "       velmoria-live replay --pushes FILE.jsonl [--attributes FILE --state FILE] [options]\n"
    "\n"
    "Applies a sequence of pushes to the activity as the phone applies them, and prints one line per\n"
    "event: a push arrived, was applied or dropped (and why), the activity started, ended, went stale,\n"
    "reached its eight-hour limit or was dismissed, and every change of the selection between pushes.\n"
    "\n"
    "  ACTIVITY_DIR       a folder with pushes/ (APNs payloads, *.json, arriving at their own\n"
    "                     aps.timestamp, or at the times of pushes/schedule.json:\n"
    "                     [{\"file\": \"02-update.json\", \"arrives\": TIME}, ...]); state.json and\n"
    "                     attributes.json for an activity running from the start (without them it\n"
    "                     waits for a start push); optionally activity.json and app-groups/\n"
    "  --pushes FILE      one payload per line, {\"aps\": {...}, \"arrives\": TIME} (default: the folder's\n"
    "                     pushes/); a line without arrives arrives at its aps.timestamp\n"
    "  --attributes FILE, --state FILE   the running activity, without a folder\n"
    "  --from TIME        the start (default: activity.json's now, else the first arrival); --now TIME\n"
    "                     is the same\n"
    "  --to TIME          stop there (default: when the activity is dismissed and every push arrived)\n"
    "  --out DIR          also draw the filmstrip into DIR: filmstrip-lock-screen.png and one sheet per\n"
    "                     Dynamic Island presentation (a row per frame, labelled with its time and\n"
    "                     event), each frame's presentations in DIR/01-<time>-<event>/ as render writes\n"
    "                     them (with frame.json), replay.json, and replay.html, a page that steps\n"
    "                     through the frames; only a DIR this program wrote is replaced, never an\n"
    "                     input folder\n"
    "  --device, --scale (default 2), --locale, --time-zone, --layout-direction   as for render\n"
    "  --id, --app-groups, --bundle-info   as for check\n"
    "  --json             machine-readable output: the events, and the frames with their selection,\n"
    "                     main item, deep links and warnings\n"
    "\n"
    "A push that cannot be read is reported with its file and line, and the replay goes on.\n"
    "TIME is ISO 8601 with a zone (2026-12-18T09:00:00Z) or seconds since 1970.\n"
    "Exit status: 0 the replay ran, 1 an input fails (attributes, state, schedule) or DIR is refused,\n"
    "2 usage, 130 or 143 stopped by SIGINT or SIGTERM while drawing (nothing written).\n";

std::string phaseName(push_rules::Phase phase) {
    switch (phase) {
        case push_rules::Phase::notStarted:
            return "notStarted";
        case push_rules::Phase::active:
            return "active";
        case push_rules::Phase::ended:
            return "ended";
        case push_rules::Phase::dismissed:
            return "dismissed";
    }
    return "active";
}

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
               const std::optional<std::filesystem::path>& out) {
    for (const auto& e : unplaced) std::cout << e.describe() << " (not replayed)\n";
    std::cout << name << " (id " << id << "): " << result.events.size() << " events, " << result.frames.size()
              << (result.frames.size() == 1 ? " frame" : " frames") << " from " << formatTime(from) << " to "
              << formatTime(result.end) << "\n";
    for (const auto& e : result.events) {
        char head[64];
        std::snprintf(head, sizeof head, "%s  %-16s ", formatTime(e.at).c_str(), toString(e.kind));
        std::cout << head;
        if (!e.source.empty()) std::cout << e.source << ": ";
        std::cout << e.detail;
        if (e.frame) std::cout << "  [" << frameSummary(result.frames[*e.frame], *e.frame) << "]";
        std::cout << "\n";
    }
    if (out) std::cout << "filmstrip: " << (*out / "replay.html").string() << "\n";
}

std::string replayJson(const std::string& id, const ReplayResult& result, foundation::Date from,
                       const std::vector<InputError>& unplaced, const std::vector<std::string>& folders) {
    json::Writer w;
    w.beginObject()
        .member("ok", true)
        .member("id", id)
        .member("from", formatTime(from))
        .member("to", formatTime(result.end));
    // Pushes that could not be placed in time, as check names failures.
    writeErrors(w, unplaced);
    w.key("events").beginArray();
    for (const auto& e : result.events) {
        w.beginObject()
            .member("at", formatTime(e.at))
            .member("kind", std::string(toString(e.kind)))
            .member("source", e.source)
            .member("detail", e.detail);
        w.key("frame");
        if (e.frame)
            w.number(static_cast<std::int64_t>(*e.frame + 1));
        else
            w.null();
        w.endObject();
    }
    w.endArray();
    w.key("frames").beginArray();
    for (std::size_t i = 0; i < result.frames.size(); ++i) {
        const ReplayFrame& f = result.frames[i];
        w.beginObject()
            .member("frame", static_cast<std::int64_t>(i + 1))
            .member("at", formatTime(f.at))
            .member("event", f.label)
            .member("phase", phaseName(f.phase))
            .member("stale", f.stale)
            .member("lockScreen", f.showsLockScreen())
            .member("dynamicIsland", f.showsIsland())
            .member("content", result.contents[f.content].source);
        writeNullableString(w, "main", f.selection.mainKey);
        w.member("others", f.selection.otherKeys);
        writeNullableString(w, "lockScreenURL",
                            f.showsLockScreen() ? f.selection.lockScreenURL : std::nullopt);
        writeNullableString(w, "dynamicIslandURL",
                            f.showsIsland() ? f.selection.dynamicIslandURL : std::nullopt);
        w.member("warnings", f.warnings);
        if (i < folders.size()) w.member("folder", folders[i]);
        w.endObject();
    }
    w.endArray().endObject();
    return w.take() + "\n";
}

bool isThere(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

int runReplay(const widget::ActivityHost& host, const std::vector<std::string>& args) {
    std::set<std::string> options = {"--pushes",     "--from",  "--to",         "--now",         "--id",
                                     "--attributes", "--state", "--app-groups", "--bundle-info", "--out"};
    for (const auto& o : kRenderOptions) {
        if (o != "--format") options.insert(o);
    }
    Arguments arguments(options, {"--json", "--help"});
    auto usage = [](const std::string& problem) {
        std::cerr << "velmoria-live replay: " << problem << "\n";
        return 2;
    };
    if (auto problem = arguments.parse(args)) {
        std::cerr << "velmoria-live replay: " << *problem << "\n\n" << kUsage;
        return 2;
    }
    if (arguments.has("--help")) {
        std::cout << kUsage;
        return 0;
    }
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
    settings.scale = 2;
    if (auto bad = readRenderSettings(arguments, settings)) return usage(*bad);
    std::optional<std::filesystem::path> out;
    if (auto dir = arguments.value("--out")) out = std::filesystem::path(*dir);

    // The running activity's files, the environment, and where the pushes are.
    ActivitySource source;
    std::optional<std::filesystem::path> pushFolder;
    if (arguments.positional().size() > 1) return usage("give one activity folder");
    if (!arguments.positional().empty()) {
        if (arguments.value("--attributes") || arguments.value("--state"))
            return usage("give an activity folder or --attributes and --state, not both");
        std::filesystem::path folder = arguments.positional().front();
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) return usage(folder.string() + ": not a folder");
        source.folder = folder;
        source.name =
            folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
        if (isThere(folder / "attributes.json")) source.attributesFile = folder / "attributes.json";
        if (isThere(folder / "state.json")) source.stateFile = folder / "state.json";
        if (isThere(folder / "activity.json")) source.activityFile = folder / "activity.json";
        if (!arguments.value("--pushes")) pushFolder = folder / "pushes";
    } else if (arguments.value("--pushes")) {
        if (auto a = arguments.value("--attributes")) source.attributesFile = *a;
        if (auto s = arguments.value("--state")) source.stateFile = *s;
        source.name = std::filesystem::path(*arguments.value("--pushes")).stem().string();
    } else {
        std::cerr << "velmoria-live replay: give an activity folder, or --pushes FILE.jsonl\n\n" << kUsage;
        return 2;
    }
    source.id = arguments.value("--id");
    if (auto groups = arguments.value("--app-groups")) source.appGroups = std::filesystem::path(*groups);
    if (auto info = arguments.value("--bundle-info")) source.bundleInfo = std::filesystem::path(*info);

    const std::string where = source.folder ? source.folder->string() : std::string("the replay");
    if (source.stateFile.empty() != source.attributesFile.empty()) {
        std::cerr
            << "velmoria-live replay: " << where
            << (source.stateFile.empty()
                    ? ": attributes.json without state.json: give the state the activity starts with, or "
                      "start it with a start push (which carries its own attributes)"
                    : ": state.json without attributes.json")
            << "\n";
        return 1;
    }
    if (pushFolder && !isThere(*pushFolder)) {
        return usage(where + ": no pushes/ folder; give one, or --pushes FILE.jsonl");
    }

    if (out) {
        // Never into or over an input, and only over a folder of ours.
        OutputPlan plan = planOutputs({source}, OutputRequest{out, std::nullopt, false});
        if (!plan.ok()) {
            std::cout << "velmoria-live replay: " << plan.problem << "\n";
            return 1;
        }
        out = plan.outputs.front().out;
    }

    LoadOutcome outcome = loadActivity(source);
    if (!outcome.activity) {
        for (const auto& e : outcome.errors) std::cout << e.describe() << "\n";
        return 1;
    }
    LoadedActivity& activity = *outcome.activity;

    std::string problem;
    auto sequence = pushFolder ? readPushFolder(*pushFolder, problem)
                               : readPushLines(*arguments.value("--pushes"), problem);
    if (!sequence) {
        std::cout << problem << "\n";
        return 1;
    }

    ReplayInput input;
    input.pushes = std::move(sequence->pushes);
    if (!source.stateFile.empty()) {
        input.attributes = activity.attributes;
        input.initialState = activity.state;
        input.initialSource = source.stateFile.string();
    }
    std::optional<foundation::Date> start = from ? from : activity.now;
    for (const auto& push : input.pushes) {
        if (!from && !activity.now && (!start || push.arrives < *start)) start = push.arrives;
    }
    if (!start) {
        if (!input.initialState) return usage(where + ": no push to replay and no state to start from");
        start = foundation::Clock::system().now();
    }
    input.start = *start;
    input.until = to;
    if (to && *to < *start) return usage("--to lies before the start");
    const std::string id = activity.id;
    input.resolve = [&id](const VelmoriaActivitySnapshot& state,
                          const VelmoriaActivityAttributes& attributes) {
        return resolveSnapshot(state, id, attributes);
    };

    ReplayResult result;
    {
        // Resolution reads the companion file through the activity's platform.
        activity.platform.clock = foundation::Clock::fixed(*start);
        foundation::PlatformScope scope(activity.platform);
        result = replay(input);
    }

    std::vector<std::string> folders;
    if (out) {
        std::string error;
        auto service = RenderingService::open(host, error);
        if (!service) {
            std::cerr << "velmoria-live replay: " << error << "\n";
            return 1;
        }
        ActivitySource frames = source;
        frames.id = activity.id;
        // The frame folders are known before they are written: replay.json names them.
        if (auto failed = writeFilmstrip(
                *service, frames, result, settings,
                replayJson(activity.id, result, *start, sequence->unplaced, filmstripFolders(result, *out)),
                *out, folders)) {
            std::cout << "velmoria-live replay: " << *failed << "\n";
            return Interruption::requested() ? Interruption::exitStatus() : 1;
        }
    }
    if (arguments.has("--json"))
        std::cout << replayJson(activity.id, result, *start, sequence->unplaced, folders);
    else
        printText(source.name, activity.id, result, *start, sequence->unplaced, out);
    return 0;
}

}  // namespace velmoria::app
