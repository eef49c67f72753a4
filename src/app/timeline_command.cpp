#include "app/timeline_command.hpp"

#include <iostream>

#include "app/activity_renderer.hpp"
#include "app/command_support.hpp"
#include "app/interruption.hpp"
#include "app/iso_time.hpp"
#include "app/output_plan.hpp"
#include "app/printable_text.hpp"
#include "app/staged_folder.hpp"
#include "app/timeline.hpp"
#include "platform/json/writer.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria::app {

namespace {

constexpr const char* kUsage =
    "usage: velmoria-live timeline (ACTIVITY_DIR | --example) [--from TIME] [--to TIME] [--render [--out "
    "DIR]] [--json]\n"
    "       velmoria-live timeline --attributes FILE (--state FILE | --push FILE) [--id ID] ...\n"
    "\n"
    "Lists every instant in the window at which the activity's selection changes (an item ends),\n"
    "with the main item, the others and both deep links at each.\n"
    "\n"
    "  --from TIME        start of the window (default: --now, else activity.json's now, else the clock)\n"
    "  --to TIME          end of the window (default: the last item's end)\n"
    "  --now TIME         same as --from\n"
    "  --render           also draw every presentation at each instant, into numbered folders\n"
    "                     DIR/01-<time>/, DIR/02-<time>/, ... (DIR: --out, default "
    "./out/<activity>-timeline);\n"
    "                     --device, --scale, --locale, --time-zone, --layout-direction, --format as for "
    "render;\n"
    "                     an earlier timeline at DIR is replaced whole, and only when this program wrote it\n"
    "  --id, --app-groups, --bundle-info   as for check\n"
    "  --json             machine-readable output\n"
    "\n"
    "TIME is ISO 8601 with a zone (2026-12-18T09:00:00Z) or seconds since 1970.\n"
    "Exit status: 0 ok, 1 an input fails or DIR is refused, 2 usage, 130 or 143 stopped by SIGINT or\n"
    "SIGTERM (nothing written).\n";

}  // namespace

int runTimeline(const widget::ActivityHost& host, const std::vector<std::string>& args) {
    auto options = kActivityOptions;
    options.insert(kRenderOptions.begin(), kRenderOptions.end());
    options.insert({"--from", "--to", "--out"});
    Arguments arguments(options, {kExampleFlag, "--json", "--help", "--render"});
    if (auto problem = arguments.parse(args)) {
        std::cerr << "velmoria-live timeline: " << *problem << "\n\n" << kUsage;
        return 2;
    }
    if (arguments.has("--help")) {
        std::cout << kUsage;
        return 0;
    }
    std::string problem;
    auto now = nowOption(arguments, problem);
    std::optional<foundation::Date> from, to;
    for (auto [name, slot] : {std::pair{"--from", &from}, std::pair{"--to", &to}}) {
        if (auto text = arguments.value(name)) {
            *slot = parseTime(*text);
            if (!*slot) problem = std::string(name) + ": cannot read \"" + *text + "\"";
        }
    }
    auto sources = problem.empty() ? activitySources(arguments, false, problem) : std::nullopt;
    if (!problem.empty() || !sources) {
        std::cerr << "velmoria-live timeline: " << problem << "\n";
        return 2;
    }
    bool asJson = arguments.has("--json");
    RenderSettings settings;
    if (auto bad = readRenderSettings(arguments, settings)) {
        std::cerr << "velmoria-live timeline: " << *bad << "\n";
        return 2;
    }
    std::optional<RenderingService> service;
    if (arguments.has("--render")) {
        std::string bad;
        service = RenderingService::open(host, bad);
        if (!service) {
            std::cerr << "velmoria-live timeline: " << bad << "\n";
            return 1;
        }
        if (arguments.value("--out") && arguments.value("--out")->empty()) {
            std::cerr << "velmoria-live timeline: --out: give a folder\n";
            return 2;
        }
    } else if (arguments.value("--out")) {
        std::cerr << "velmoria-live timeline: --out goes with --render\n";
        return 2;
    }

    LoadOutcome outcome = loadActivity(sources->front());
    if (!outcome.activity) {
        if (asJson) {
            json::Writer w;
            w.beginObject().member("ok", false);
            writeErrors(w, outcome.errors);
            w.endObject();
            std::cout << w.str() << "\n";
        } else {
            for (const auto& e : outcome.errors) std::cout << e.describe() << "\n";
        }
        return 1;
    }
    LoadedActivity& activity = *outcome.activity;
    activity.platform.clock = clockFor(from ? from : now, activity);
    foundation::PlatformScope scope(activity.platform);
    auto resolved = resolveSnapshot(activity.state, activity.id, activity.attributes);
    foundation::Date start = activity.platform.clock.now();
    foundation::Date end = to ? *to : lastEnd(resolved, start);
    if (end < start) {
        std::cerr << "velmoria-live timeline: --to lies before the start of the window\n";
        return 2;
    }
    auto instants = selectionTimeline(resolved, start, end);

    // Each instant drawn as render would draw it at that time.
    std::vector<std::string> folders(instants.size());
    if (arguments.has("--render")) {
        std::filesystem::path root =
            arguments.value("--out") ? std::filesystem::path(*arguments.value("--out"))
                                     : std::filesystem::path("out") / (sources->front().name + "-timeline");
        OutputPlan plan = planOutputs(*sources, OutputRequest{root, std::nullopt, false});
        if (!plan.ok()) {
            std::cerr << "velmoria-live timeline: " << plan.problem << "\n";
            return 1;
        }
        root = plan.outputs.front().out;
        // The numbered folders replace an earlier timeline as a whole: none of its instants remain.
        StagedFolder staged(root);
        if (staged.path().empty()) {
            std::cerr << "velmoria-live timeline: " << staged.error() << "\n";
            return 1;
        }
        const Interruption interruption;
        for (std::size_t i = 0; i < instants.size(); ++i) {
            if (Interruption::requested()) {
                // The staged folder goes with it: an earlier timeline stays as it was.
                std::cerr << "velmoria-live timeline: interrupted by " << Interruption::signalName()
                          << " after " << i << " of " << instants.size() << " instants; nothing written"
                          << std::endl;
                return Interruption::exitStatus();
            }
            RenderSettings at = settings;
            at.now = instants[i].at;
            PresentationSet render = service->render({sources->front(), std::nullopt, at});
            char index[32];
            std::snprintf(index, sizeof index, "%02zu-", i + 1);
            std::string stamp = formatTime(instants[i].at);
            for (char& c : stamp)
                if (c == ':') c = '-';
            folders[i] = (root / (index + stamp)).string();
            std::optional<std::string> error;
            if (!render.ok())
                error = render.errors.empty() ? render.failure : render.errors.front().describe();
            else if (!stageRender(staged, index + stamp, render))
                error = staged.error().empty() ? "cannot write " + folders[i] : staged.error();
            if (error) {
                std::cerr << "velmoria-live timeline: " << *error << "\n";
                return 1;
            }
        }
        if (!staged.commit()) {
            std::cerr << "velmoria-live timeline: " << staged.error() << "\n";
            return 1;
        }
    }

    if (asJson) {
        json::Writer w;
        w.beginObject()
            .member("ok", true)
            .member("id", activity.id)
            .member("from", formatTime(start))
            .member("to", formatTime(end));
        w.key("instants").beginArray();
        for (const auto& s : instants) {
            w.beginObject().member("at", formatTime(s.at));
            writeNullableString(w, "main", s.mainKey);
            w.member("others", s.otherKeys);
            writeNullableString(w, "lockScreenURL", s.lockScreenURL);
            writeNullableString(w, "dynamicIslandURL", s.dynamicIslandURL);
            if (arguments.has("--render")) w.member("folder", folders[&s - instants.data()]);
            w.endObject();
        }
        w.endArray().endObject();
        std::cout << w.str() << "\n";
        return 0;
    }
    std::cout << printable(sources->front().name) << ": " << instants.size()
              << (instants.size() == 1 ? " instant" : " instants") << " from " << formatTime(start) << " to "
              << formatTime(end) << "\n";
    for (const auto& s : instants) {
        std::cout << formatTime(s.at) << "  main " << s.mainKey.value_or("none");
        if (!s.otherKeys.empty()) {
            std::cout << "  others";
            for (const auto& k : s.otherKeys) std::cout << " " << k;
        }
        std::cout << "\n    " << s.lockScreenURL.value_or("no lock screen") << "\n    "
                  << s.dynamicIslandURL.value_or("no island link") << "\n";
        if (arguments.has("--render")) std::cout << "    drawn in " << folders[&s - instants.data()] << "\n";
    }
    return 0;
}

}  // namespace velmoria::app
