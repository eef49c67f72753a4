#include "app/timeline/timeline_command.hpp"

#include <atomic>
#include <cstdio>
#include <functional>
#include <iostream>
#include <mutex>
#include <new>
#include <utility>

#include "app/cli/interruption.hpp"
#include "app/cli/iso_time.hpp"
#include "app/cli/printable_text.hpp"
#include "app/input/command_support.hpp"
#include "app/output/activity_renderer.hpp"
#include "app/output/output_plan.hpp"
#include "app/output/staged_folder.hpp"
#include "app/rendering/batch_runner.hpp"
#include "app/timeline/timeline.hpp"
#include "platform/json/writer.hpp"
#include "resolution/snapshot_resolution.hpp"
#include "surfaces/surface_pipeline.hpp"

namespace velmoria::app {

int runTimeline(const widget::ActivityHost& host, const std::vector<std::string>& args) {
    Arguments arguments;
    if (auto status = readArguments("timeline", args, arguments)) return *status;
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
    const bool quiet = arguments.has("--quiet");
    if (asJson && quiet) {
        std::cerr << "velmoria-live timeline: --quiet goes with text output, not --json\n";
        return 2;
    }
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
            w.beginObject().member("ok", false).member("version", VELMORIA_VERSION);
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
    // The instants are found again for each pass instead of kept: each is cheap to find, and a
    // long timeline's selections together grow as the square of its items.
    auto eachInstant = [&](const std::function<void(const TimelineInstant&)>& visit) {
        forEachInstant(resolved, start, end, visit);
    };
    const bool render = arguments.has("--render");
    std::filesystem::path root = arguments.value("--out")
                                     ? std::filesystem::path(*arguments.value("--out"))
                                     : std::filesystem::path("out") / (sources->front().name + "-timeline");
    // Numbered with digits enough for the last instant, at least two, so that the folders sort in order.
    std::size_t count = 0;
    auto folderName = [&count](std::size_t index, foundation::Date at) {
        int width = 2;
        for (std::size_t n = count; n >= 100; n /= 10) ++width;
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%0*zu-", width, index + 1);
        std::string stamp = formatTime(at);
        for (char& c : stamp)
            if (c == ':') c = '-';
        return prefix + stamp;
    };
    auto folderOf = [&](std::size_t index, foundation::Date at) {
        return (root / folderName(index, at)).string();
    };

    // Each instant drawn as render would draw it at that time, all before anything is printed.
    if (!render) {
        eachInstant([&](const TimelineInstant&) { ++count; });
    } else {
        // Only the times are kept: the instants are drawn side by side, in any order.
        std::vector<foundation::Date> times;
        eachInstant([&](const TimelineInstant& instant) { times.push_back(instant.at); });
        count = times.size();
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
        if (count > 1) reserveArenasForWorkers();
        RenderSettings each = settings;
        // The instants are drawn side by side; the presentations of the last few go to the cores that run
        // out of instants.
        each.presentationThreads = usableCores();
        each.reuseMemory = count > 1;
        std::mutex mutex;
        std::atomic<bool> failed{false};
        std::size_t finished = 0;
        // The failure of the earliest instant: the instants start in order and every one started
        // finishes, so it is the failure drawing them in turn would have met first.
        std::optional<std::pair<std::size_t, std::string>> error;
        auto job = [&](std::size_t i) {
            std::string why;
            try {
                RenderSettings at = each;
                at.now = times[i];
                PresentationSet drawn = service->render({sources->front(), std::nullopt, at});
                if (!drawn.ok())
                    why = drawn.errors.empty() ? drawn.failure : drawn.errors.front().describe();
                else if (!stageRender(staged, folderName(i, times[i]), drawn))
                    why = staged.error().empty() ? "cannot write " + folderOf(i, times[i]) : staged.error();
            } catch (const std::bad_alloc&) {
                // Reported like any failure: the staged folder goes, an earlier timeline stays.
                why = "out of memory while drawing " + folderOf(i, times[i]) + "; nothing written";
            }
            std::lock_guard<std::mutex> lock(mutex);
            ++finished;
            if (why.empty()) return;
            if (!error || i < error->first) error.emplace(i, std::move(why));
            failed = true;
        };
        runBatch(
            count, usableCores(), job, [](std::size_t) {},
            [&] { return failed || Interruption::requested(); });
        if (error) {
            std::cerr << "velmoria-live timeline: " << error->second << "\n";
            return 1;
        }
        if (Interruption::requested()) {
            // The staged folder goes with it: an earlier timeline stays as it was.
            std::cerr << "velmoria-live timeline: interrupted by " << Interruption::signalName() << " after "
                      << finished << " of " << count << " instants; nothing written" << std::endl;
            return Interruption::exitStatus();
        }
        if (!staged.commit()) {
            std::cerr << "velmoria-live timeline: " << staged.error() << "\n";
            return 1;
        }
    }

    // Every key is printed many times over in a long timeline: build each once, as text and as JSON.
    std::vector<std::string> keys, encodedKeys;
    keys.reserve(resolved.items.size());
    for (const auto& item : resolved.items) {
        keys.push_back(item.itemKey());
        if (asJson) encodedKeys.push_back(json::encode(keys.back()));
    }
    auto indexOf = [&](const VelmoriaActivityItem& item) {
        return static_cast<std::size_t>(&item - resolved.items.data());
    };
    auto keyOf = [&](const VelmoriaActivityItem& item) -> const std::string& { return keys[indexOf(item)]; };
    auto mainKey = [&](const TimelineInstant& instant) -> std::optional<std::string> {
        if (const auto* main = instant.main()) return keyOf(*main);
        return std::nullopt;
    };
    auto link = [](const TimelineInstant& instant, std::string_view surface) -> std::optional<std::string> {
        const auto* main = instant.main();
        if (!main) return std::nullopt;
        if (auto url = deepLink(*main, surface)) return url->absoluteString();
        return std::nullopt;
    };
    std::size_t index = 0;
    if (asJson) {
        // One document, written an instant at a time.
        json::Writer head;
        head.beginObject()
            .member("ok", true)
            .member("id", activity.id)
            .member("from", formatTime(start))
            .member("to", formatTime(end))
            .member("version", VELMORIA_VERSION);
        head.key("instants").beginArray();
        std::cout << head.str();
        eachInstant([&](const TimelineInstant& instant) {
            json::Writer w;
            w.beginObject().member("at", formatTime(instant.at));
            writeNullableString(w, "main", mainKey(instant));
            w.key("others").beginArray();
            instant.forEachOther(
                [&](const VelmoriaActivityItem& item) { w.raw(encodedKeys[indexOf(item)]); });
            w.endArray();
            writeNullableString(w, "lockScreenURL", link(instant, kCardSurface));
            writeNullableString(w, "dynamicIslandURL", link(instant, kDynamicIslandSurface));
            if (render) w.member("folder", folderOf(index, instant.at));
            w.endObject();
            std::cout << (index++ == 0 ? "" : ",") << w.str();
        });
        std::cout << "]}\n";
        return 0;
    }
    std::cout << printable(sources->front().name) << ": " << count << (count == 1 ? " instant" : " instants")
              << " from " << formatTime(start) << " to " << formatTime(end) << "\n";
    if (quiet) return 0;
    std::string line;  // one instant, written at once
    eachInstant([&](const TimelineInstant& instant) {
        line = formatTime(instant.at) + "  main " + mainKey(instant).value_or("none");
        if (instant.size() > 1) {
            line += "  others";
            instant.forEachOther([&](const VelmoriaActivityItem& item) {
                line += ' ';
                line += keyOf(item);
            });
        }
        line += "\n    " + link(instant, kCardSurface).value_or("no lock screen") + "\n    " +
                link(instant, kDynamicIslandSurface).value_or("no island link") + "\n";
        if (render) line += "    drawn in " + folderOf(index, instant.at) + "\n";
        std::cout << line;
        ++index;
    });
    return 0;
}

}  // namespace velmoria::app
