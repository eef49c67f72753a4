#include "app/replay/replay_session.hpp"

#include <system_error>

#include "app/cli/iso_time.hpp"
#include "app/input/command_support.hpp"
#include "app/replay/push_sequence.hpp"
#include "platform/json/writer.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria::app {

namespace {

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

bool isThere(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

std::string replayJson(const ReplaySession& session, const std::vector<std::string>& folders,
                       bool withContents) {
    const std::string& id = session.id;
    const ReplayResult& result = session.result;
    const foundation::Date from = session.from;
    const std::vector<InputError>& unplaced = session.unplaced;
    json::Writer w;
    w.beginObject()
        .member("ok", true)
        .member("id", id)
        .member("from", formatTime(from))
        .member("to", formatTime(result.end))
        .member("version", VELMORIA_VERSION);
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
        if (withContents) w.member("contentIndex", static_cast<std::int64_t>(f.content));
        w.endObject();
    }
    w.endArray();
    if (withContents) {
        w.key("contents").beginArray();
        for (const auto& c : result.contents) {
            w.beginObject()
                .member("source", c.source)
                .member("attributes", json::encode(c.attributes))
                .member("state", json::encode(c.state))
                .endObject();
        }
        w.endArray();
    }
    w.endObject();
    return w.take() + "\n";
}

ReplayOpening openReplay(const ReplaySource& in) {
    ReplayOpening out;
    auto fail = [&](int status, std::string problem) {
        out.status = status;
        out.problems.push_back(std::move(problem));
        return out;
    };
    // The running activity's files, the environment, and where the pushes are.
    ActivitySource source;
    std::optional<std::filesystem::path> pushFolder;
    if (in.folder) {
        if (in.attributesFile || in.stateFile)
            return fail(2, "give an activity folder or --attributes and --state, not both");
        const std::filesystem::path& folder = *in.folder;
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) return fail(2, folder.string() + ": not a folder");
        source.folder = folder;
        source.name =
            folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
        if (isThere(folder / "attributes.json")) source.attributesFile = folder / "attributes.json";
        if (isThere(folder / "state.json")) source.stateFile = folder / "state.json";
        if (isThere(folder / "activity.json")) source.activityFile = folder / "activity.json";
        if (!in.pushLines) pushFolder = folder / "pushes";
    } else if (in.pushLines) {
        if (in.attributesFile) source.attributesFile = *in.attributesFile;
        if (in.stateFile) source.stateFile = *in.stateFile;
        source.name = in.pushLines->stem().string();
    } else {
        return fail(2, "give an activity folder, or --pushes FILE.jsonl");
    }
    source.id = in.id;
    source.appGroups = in.appGroups;
    source.bundleInfo = in.bundleInfo;

    const std::string where = source.folder ? source.folder->string() : std::string("the replay");
    if (source.stateFile.empty() != source.attributesFile.empty()) {
        return fail(1,
                    where + (source.stateFile.empty()
                                 ? ": attributes.json without state.json: give the state the activity starts "
                                   "with, or start it with a start push (which carries its own attributes)"
                                 : ": state.json without attributes.json"));
    }
    if (pushFolder && !isThere(*pushFolder))
        return fail(2, where + ": no pushes/ folder; give one, or --pushes FILE.jsonl");

    LoadOutcome outcome = loadActivity(source);
    if (!outcome.activity) {
        out.status = 1;
        for (const auto& e : outcome.errors) out.problems.push_back(e.describe());
        return out;
    }
    LoadedActivity& activity = *outcome.activity;

    std::string problem;
    auto sequence = pushFolder ? readPushFolder(*pushFolder, problem) : readPushLines(*in.pushLines, problem);
    if (!sequence) return fail(1, problem);

    ReplayInput input;
    input.pushes = std::move(sequence->pushes);
    std::vector<InputError> unreadable;
    for (const auto& push : input.pushes)
        if (push.error) unreadable.push_back(*push.error);
    if (!source.stateFile.empty()) {
        input.attributes = activity.attributes;
        input.initialState = activity.state;
        input.initialSource = source.stateFile.string();
    }
    std::optional<foundation::Date> start = in.from ? in.from : activity.now;
    for (const auto& push : input.pushes) {
        if (!in.from && !activity.now && (!start || push.arrives < *start)) start = push.arrives;
    }
    if (!start) {
        if (!input.initialState) return fail(2, where + ": no push to replay and no state to start from");
        start = foundation::Clock::system().now();
    }
    if (in.to && *in.to < *start) return fail(2, "--to lies before the start");
    input.start = *start;
    input.until = in.to;
    const std::string id = activity.id;
    input.resolve = [&id](const VelmoriaActivitySnapshot& state,
                          const VelmoriaActivityAttributes& attributes) {
        return resolveSnapshot(state, id, attributes);
    };

    ReplaySession session;
    {
        // Resolution reads the companion file through the activity's platform.
        activity.platform.clock = foundation::Clock::fixed(*start);
        foundation::PlatformScope scope(activity.platform);
        session.result = replay(input);
    }
    session.activity = source;
    session.pushes = pushFolder ? *pushFolder : *in.pushLines;
    session.activity.id = id;
    session.id = id;
    session.from = *start;
    session.unplaced = std::move(sequence->unplaced);
    session.unreadable = std::move(unreadable);
    out.session = std::move(session);
    return out;
}

}  // namespace velmoria::app
