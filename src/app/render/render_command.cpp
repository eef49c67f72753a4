#include "app/render/render_command.hpp"

#include <atomic>
#include <exception>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "app/cli/interruption.hpp"
#include "app/cli/printable_text.hpp"
#include "app/input/command_support.hpp"
#include "app/output/activity_renderer.hpp"
#include "app/output/folder_sweeper.hpp"
#include "app/output/output_plan.hpp"
#include "app/output/staged_folder.hpp"
#include "app/rendering/batch_runner.hpp"
#include "app/rendering/presentation_warnings.hpp"
#include "app/rendering/worker_pool.hpp"
#include "app/reports/compare_report.hpp"
#include "app/reports/github_annotation.hpp"
#include "app/reports/golden_manifest.hpp"
#include "app/reports/image_comparison.hpp"
#include "app/reports/junit_report.hpp"
#include "platform/ui/layout/layout_engine.hpp"

namespace velmoria::app {

namespace {

struct Outcome {
    PresentationSet render;
    std::string outDir;
    std::string writeError;
    std::vector<std::string> differences;
    // The goldens were drawn with other settings (one line each), or by another version or faces.
    std::vector<std::string> settingsDiffer, toolDiffers;
    std::string rewrote;  // with --update: the golden folder written
    std::size_t images = 0;
};

}  // namespace

int runRender(const widget::ActivityHost& host, const std::vector<std::string>& args) {
    Arguments arguments;
    auto usage = [](const std::string& problem) {
        std::cerr << "velmoria-live render: " << problem << "\n";
        return 2;
    };
    if (auto status = readArguments("render", args, arguments)) return *status;

    RenderSettings settings;
    std::string problem;
    if (auto bad = readRenderSettings(arguments, settings)) return usage(*bad);
    int tolerance = 0;
    if (auto text = arguments.value("--tolerance")) {
        if (!parseBoundedInt(*text, 0, 255, tolerance))
            return usage("--tolerance: give a number from 0 to 255");
    }
    auto compare = arguments.value("--compare");
    bool update = arguments.has("--update");
    if ((update || arguments.value("--tolerance")) && !compare)
        return usage("--update and --tolerance go with --compare");
    bool asJson = arguments.has("--json");
    const bool quiet = arguments.has("--quiet");
    if (asJson && quiet) return usage("--quiet goes with text output, not --json");
    for (const char* option : {"--out", "--compare"}) {
        if (auto value = arguments.value(option); value && value->empty())
            return usage(std::string(option) + ": give a folder");
    }
    auto reportFile = arguments.value("--report");
    auto junitFile = arguments.value("--junit");
    if ((reportFile && !compare) || ((reportFile || junitFile) && update))
        return usage("--report goes with --compare, and neither --report nor --junit with --update");
    const bool strict = arguments.has("--strict");
    const bool github = arguments.has("--github");
    if (github && asJson) return usage("--json and --github exclude each other: give one");
    for (const char* option : {"--report", "--junit"}) {
        if (auto value = arguments.value(option); value && value->empty())
            return usage(std::string(option) + ": give a file");
    }
    // One file for both would keep only the one written last.
    if (reportFile && junitFile && resolvedPath(*reportFile) == resolvedPath(*junitFile))
        return usage("--report and --junit name the same file " + printable(*junitFile) + "; give two");

    auto sources = activitySources(arguments, true, problem);
    if (!sources) return usage(problem);

    if (sources->size() == 1) returnLargeBlocks();
    // The fonts (and the profile read with them) load on a worker while this thread reads the string
    // tables and the activities; the first layout waits for them there. A failure is met again, and
    // reported, where a layout needs them. Every way out of the command waits for the load, so that the
    // process never ends (and takes apart what the load is using) under it.
    std::future<void> warmed;
    if (WorkerPool::shared().maxThreads() > 0) {
        auto loaded = std::make_shared<std::promise<void>>();
        warmed = loaded->get_future();
        WorkerPool::shared().submit([loaded] {
            try {
                ui::LayoutContext::standard();
            } catch (...) {
            }
            loaded->set_value();
        });
    }
    struct WaitForFonts {
        std::future<void>& loading;
        ~WaitForFonts() {
            if (loading.valid()) loading.wait();
        }
    } waitForFonts{warmed};
    std::string bad;
    auto service = RenderingService::open(host, bad);
    if (!service) {
        std::cerr << "velmoria-live render: " << bad << "\n";
        return 1;
    }

    const bool many = sources->size() > 1;
    if (many) reserveArenasForWorkers();
    // One activity uses the cores for its presentations; many use them for the activities, and the
    // presentations of the last few are shared out to the cores that run out of activities.
    settings.presentationThreads = usableCores();
    // One activity's images are drawn once, side by side: a band and scratch kept on each thread would be
    // held until the others are done, at the peak of memory, and never reused.
    settings.reuseMemory = many;
    OutputRequest request;
    if (auto out = arguments.value("--out")) request.out = *out;
    if (compare) request.compare = *compare;
    request.update = update;
    // Every folder is settled before anything is written, compared or printed: a refused run writes
    // nothing. Settling many takes as long as drawing one, so it runs beside the first drawings.
    OutputPlan plan;
    std::string refusal;
    std::exception_ptr planFailure;
    std::once_flag planOnce;
    std::atomic<bool> refused{false};
    auto settle = [&] {
        std::call_once(planOnce, [&] {
            try {
                plan = planOutputs(*sources, request);
                refusal = plan.problem;
                for (const auto& [file, marker] :
                     {std::pair{reportFile, kHtmlReportMarker}, std::pair{junitFile, kJUnitMarker}}) {
                    if (!file || !refusal.empty()) continue;
                    if (auto problem = reportTargetProblem(*file, marker)) refusal = printable(*problem);
                }
            } catch (...) {
                planFailure = std::current_exception();
            }
            refused = !refusal.empty() || planFailure;
        });
        return !refused;
    };
    // Whoever needs the plan first makes it, and the others wait for it: this thread is only a head start.
    std::jthread planner(settle);

    const bool keepImages = reportFile.has_value();
    std::vector<ComparedActivity> compared(sources->size());

    std::vector<Outcome> outcomes(sources->size());
    ProgressBar progress(sources->size(), !asJson && many);
    std::size_t failed = 0, warnings = 0;
    int status = 0;
    // The payloads' verdicts, a test case per activity.
    std::vector<JUnitCase> verdictCases(sources->size());
    std::vector<bool> payloadFails(sources->size(), false);

    // Many activities leave the earlier folders their results replace to one thread to remove, so that
    // the workers go on drawing; all are gone before the command returns.
    std::unique_ptr<FolderSweeper> sweeper = many ? std::make_unique<FolderSweeper>() : nullptr;
    auto draw = [&](std::size_t i) {
        Outcome& o = outcomes[i];
        o.render = service->render({(*sources)[i], std::nullopt, settings});
        if (!settle()) return;
        const PlannedOutput& planned = plan.outputs[i];
        o.render.name = planned.name;
        ComparedActivity& c = compared[i];
        c.name = planned.name;
        if (!o.render.ok()) {
            for (const auto& e : o.render.errors) c.failure += (c.failure.empty() ? "" : "\n") + e.describe();
            if (c.failure.empty()) c.failure = o.render.failure;
            return;
        }
        o.outDir = planned.out.string();
        std::vector<RenderedFile> diffs;
        if (planned.golden) {
            const std::filesystem::path& golden = *planned.golden;
            const GoldenManifest manifest = goldenManifest(o.render, settings.format);
            if (auto earlier = readGoldenManifest(golden)) {
                o.settingsDiffer = settingsDifferences(*earlier, manifest);
                o.toolDiffers = toolDifferences(*earlier, manifest);
                c.settingsDiffer = o.settingsDiffer;
            }
            auto warnings = warningsByImage(o.render);
            auto warningsOf = [&](const std::string& image) {
                for (auto& [name, list] : warnings)
                    if (name == image) return list;
                return std::vector<std::string>{};
            };
            c.warnings = warningsOf("");
            for (const auto& file : o.render.files) {
                ComparedImage& image = c.images.emplace_back();
                image.name = file.name;
                image.warnings = warningsOf(file.name);
                auto differs = [&](std::string problem, const std::string* earlier, std::string diff) {
                    o.differences.push_back(file.name + ": " + problem);
                    image.problem = std::move(problem);
                    if (!keepImages) return;
                    if (earlier) image.reference = *earlier;
                    image.current = file.bytes;
                    image.diff = std::move(diff);
                };
                auto read = readEarlierImage(golden / file.name, file.bytes);
                if (!read.bytes) {
                    differs(read.problem, nullptr, {});
                    continue;
                }
                const std::string& earlier = *read.bytes;
                if (settings.format == ImageFormat::svg) {
                    if (earlier != file.bytes) differs("differs", &earlier, {});
                    continue;
                }
                auto result = comparePngImages(earlier, file.bytes, tolerance);
                if (result.same) continue;
                image.differingPixels = result.differingPixels;
                std::string diffNote;
                if (!result.diffPng.empty()) {
                    std::string diffName = file.name.substr(0, file.name.rfind('.')) + ".diff.png";
                    diffs.push_back({diffName, result.diffPng});
                    if (!update) {
                        image.diffImage = (planned.out / diffName).string();
                        diffNote = "; diff in " + printable(image.diffImage);
                    }
                }
                differs(result.error.empty()
                            ? std::to_string(result.differingPixels) + " pixels differ (by up to " +
                                  std::to_string(result.largestDifference) + ")" + diffNote
                            : result.error,
                        &earlier, result.diffPng);
            }
            if (update) {
                // The manifest goes beside the images, so that the next comparison knows their settings.
                if (auto error = writeRender(
                        o.render, golden, {{kGoldenManifestName, encodeManifest(manifest)}}, sweeper.get()))
                    o.writeError = *error;
                else
                    o.rewrote = golden.string();
                o.differences.clear();
                o.settingsDiffer.clear();
                o.toolDiffers.clear();
                diffs.clear();
            }
        }
        if (auto error = writeRender(o.render, o.outDir, diffs, sweeper.get())) {
            o.writeError = *error;
            c.failure = *error;
        }
        // Written: a batch need not keep every activity's images until the end.
        o.images = o.render.files.size();
        o.render.files = {};
        o.render.presentationsJson = {};
    };
    auto job = [&](std::size_t i) {
        try {
            draw(i);
        } catch (const std::bad_alloc&) {
            if (!settle()) return;
            // One activity too large for memory fails alone; the batch goes on.
            Outcome& o = outcomes[i];
            o = Outcome{};
            o.render.name = plan.outputs[i].name;
            o.render.failure = "out of memory while rendering; nothing written for it";
            compared[i] = ComparedActivity{o.render.name, o.render.failure, {}, {}, {}};
        }
    };
    std::size_t finished = 0;
    // runBatch calls this one job at a time, so printing and the counters need no lock of their own.
    auto report = [&](std::size_t i) {
        ++finished;
        const Outcome& o = outcomes[i];
        const PayloadReport& payload = o.render.payload;
        std::vector<InputError> verdict;
        for (const auto& f : payload.refusals) verdict.push_back(asInputError(f));
        const std::size_t refusals = verdict.size();
        if (strict) {
            for (const auto& f : payload.warnings) verdict.push_back(asInputError(f));
            for (const auto& f : payload.lints) verdict.push_back(asInputError(f));
        }
        const bool strictFails = strict && o.render.ok() && (o.render.warnings > 0 || !payload.lints.empty());
        JUnitCase& verdictCase = verdictCases[i];
        verdictCase = JUnitCase{"render", o.render.name, std::nullopt, ""};
        for (const auto& e : o.render.errors) verdict.insert(verdict.begin(), e);
        if (!verdict.empty())
            verdictCase.failure = verdict.front().describe();
        else if (strictFails)
            verdictCase.failure = std::to_string(o.render.warnings) + " warnings (strict)";
        else if (!o.render.failure.empty())
            verdictCase.failure = o.render.failure;
        else if (!o.writeError.empty())
            verdictCase.failure = o.writeError;
        for (const auto& e : verdict) verdictCase.details += e.describe() + "\n";
        payloadFails[i] = o.render.ok() && (refusals > 0 || strictFails);
        bool bad = !o.render.ok() || !o.writeError.empty() || !o.differences.empty() || payloadFails[i];
        if (bad) {
            ++failed;
            status = 1;
        }
        warnings += o.render.warnings;
        const ActivitySource& source = (*sources)[i];
        const std::string input =
            (source.folder ? *source.folder
                           : (source.attributesFile.empty() ? source.stateFile : source.attributesFile))
                .string();
        if (asJson) {
            json::Writer w;
            w.beginObject().member("activity", o.render.name).member("input", input).member("ok", !bad);
            writeErrors(w, o.render.errors);
            writeNullableString(w, "failure",
                                o.render.failure.empty()
                                    ? (o.writeError.empty() ? std::nullopt : std::optional(o.writeError))
                                    : std::optional(o.render.failure));
            writeNullableString(
                w, "out", o.render.ok() && o.writeError.empty() ? std::optional(o.outDir) : std::nullopt);
            std::vector<InputError> refused(
                verdict.begin() + static_cast<std::ptrdiff_t>(o.render.errors.size()),
                verdict.begin() + static_cast<std::ptrdiff_t>(o.render.errors.size() + refusals));
            writeErrors(w, refused, "refusals");
            w.member("warningCount", static_cast<std::int64_t>(o.render.warnings))
                .member("nearLimit", static_cast<std::int64_t>(o.render.notes))
                .member("lints", static_cast<std::int64_t>(payload.lints.size()));
            writePresentationWarnings(w, presentationWarnings(o.render));
            w.member("settingsDiffer", o.settingsDiffer);
            writeNullableString(w, "rewrote", o.rewrote.empty() ? std::nullopt : std::optional(o.rewrote));
            w.member("differences", o.differences).member("version", VELMORIA_VERSION);
            w.endObject();
            std::cout << w.str() << "\n";
            return;
        }
        // An activity that had to take another name says where it came from.
        std::string label = printable(o.render.name);
        if (o.render.name != source.name) label += " (" + printable(input) + ")";
        if (quiet && !bad) return;
        if (!o.render.errors.empty()) {
            for (const auto& e : o.render.errors)
                std::cout << (github ? githubAnnotation(e) : printable(e.describe())) << "\n";
        } else if (!o.render.failure.empty()) {
            std::cout << label << ": " << o.render.failure << "\n";
        } else if (!o.writeError.empty()) {
            std::cout << label << ": " << o.writeError << "\n";
        } else {
            std::cout << label << ": " << printable(o.outDir) << " (" << o.images << " images";
            if (o.render.warnings)
                std::cout << ", " << o.render.warnings << (o.render.warnings == 1 ? " warning" : " warnings");
            if (o.render.notes) std::cout << ", " << o.render.notes << " near limit";
            if (!payload.lints.empty())
                std::cout << ", " << payload.lints.size() << (payload.lints.size() == 1 ? " lint" : " lints");
            std::cout << ")";
            if (!o.rewrote.empty()) std::cout << "; rewrote " << printable(o.rewrote);
            std::cout << "\n";
            for (const auto& f : payload.refusals) {
                InputError e = asInputError(f);
                std::cout << (github ? githubAnnotation(e) : "  refused: " + printable(e.describe())) << "\n";
            }
            if (github) {
                for (const auto& f : payload.warnings)
                    std::cout << githubAnnotation(asInputError(f), strict ? "error" : "warning") << "\n";
                for (const auto& f : payload.lints)
                    std::cout << githubAnnotation(asInputError(f), strict ? "error" : "notice") << "\n";
            }
            if (!quiet) {
                for (const auto& group : presentationWarnings(o.render)) {
                    // The payload's warnings and lints were annotations already.
                    if (github && group.presentation == "payload") continue;
                    std::cout << "  " << group.presentation;
                    if (!group.region.empty()) std::cout << ", " << group.region << " region";
                    std::cout << "\n";
                    for (const auto& w : group.warnings) std::cout << "    " << warningLine(w) << "\n";
                    for (const auto& w : group.notes) std::cout << "    note: " << warningLine(w) << "\n";
                    for (const auto& w : group.lints) std::cout << "    lint: " << warningLine(w) << "\n";
                }
            }
        }
        // Why the images may differ comes before how much they do.
        for (const auto& d : o.settingsDiffer)
            std::cout << "  drawn with other settings than the goldens: " << printable(d) << "\n";
        if (!o.differences.empty()) {
            for (const auto& d : o.toolDiffers) std::cout << "  note: " << printable(d) << "\n";
        }
        for (const auto& d : o.differences) std::cout << "  " << d << "\n";
    };
    auto done = [&](std::size_t i) {
        if (refused) return;
        // The bar leaves the line before a result is printed on it, and comes back below it.
        progress.clear();
        report(i);
        // Each result as it comes, whole, even into a pipe.
        std::cout.flush();
        progress.advance();
    };
    const Interruption interruption;
    runBatch(sources->size(), usableCores(), job, done, [&] { return refused || Interruption::requested(); });
    settle();
    planner.join();
    if (sweeper) sweeper->finish();
    progress.finish();
    if (planFailure) std::rethrow_exception(planFailure);
    if (refused) {
        std::cerr << "velmoria-live render: " << refusal << "\n";
        return 1;
    }
    if (Interruption::requested()) {
        std::string summary = std::string("interrupted by ") + Interruption::signalName() + ": rendered " +
                              std::to_string(finished - failed) + ", failed " + std::to_string(failed) +
                              ", not started " + std::to_string(sources->size() - finished);
        (asJson ? std::cerr : std::cout) << summary << std::endl;
        return Interruption::exitStatus();
    }
    if (!asJson && (many || failed || quiet)) {
        std::cout << "rendered " << sources->size() - failed << ", failed " << failed << ", warnings "
                  << warnings << "\n";
    }
    auto writeReport = [&](const std::optional<std::string>& file, const char* kind,
                           const std::string& bytes) {
        if (!file) return;
        if (auto error = writeReportFile(*file, bytes)) {
            std::cerr << "velmoria-live render: " << printable(*error) << "\n";
            status = 1;
            return;
        }
        // Said where it went, as a line of the output itself.
        if (asJson) {
            json::Writer w;
            w.beginObject().member("report", *file).member("kind", kind).endObject();
            std::cout << w.str() << "\n";
        } else {
            std::cout << kind << " report: " << printable(*file) << "\n";
        }
    };
    writeReport(reportFile, "html",
                reportFile ? htmlReport(compared, *compare, settings.format == ImageFormat::svg) : "");
    if (junitFile) {
        std::vector<JUnitCase> cases = verdictCases;
        if (compare) {
            // The images' comparisons, and each activity's payload verdict where it fails.
            cases = junitCases(compared);
            for (std::size_t i = 0; i < verdictCases.size(); ++i) {
                if (!payloadFails[i]) continue;
                JUnitCase c = verdictCases[i];
                c.suite = c.name;
                c.name = "payload";
                cases.push_back(c);
            }
        }
        writeReport(junitFile, "junit",
                    junitXml(compare ? "velmoria-live render --compare" : "velmoria-live render", cases));
    }
    return status;
}

}  // namespace velmoria::app
