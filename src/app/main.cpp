#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/check/check_command.hpp"
#include "app/check/schema_command.hpp"
#include "app/cli/manual_page.hpp"
#include "app/cli/option_table.hpp"
#include "app/render/render_command.hpp"
#include "app/replay/replay_command.hpp"
#include "app/serve/serve_command.hpp"
#include "app/timeline/timeline_command.hpp"
#include "platform/foundation/icu_formats.hpp"
#include "platform/foundation/resource_location.hpp"
#include "platform/ui/text/pango_text.hpp"
#include "platform/widget/widget_main.hpp"
#include "surfaces/velmoria_activity_widget.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORIA_LEAK_CHECK 1
#endif
#endif

namespace velmoria::app {

namespace {

// The command's exit status, or none for an unknown command.
std::optional<int> runCommand(const widget::ActivityHost& host, const std::string& command,
                              const std::vector<std::string>& args) {
    if (command == "check") return runCheck(args);
    if (command == "render") return runRender(host, args);
    if (command == "timeline") return runTimeline(host, args);
    if (command == "schema") return runSchema(args);
    if (command == "replay") return runReplay(host, args);
    if (command == "serve") return runServe(host, args);
    return std::nullopt;
}

const std::vector<ManualEntry> kEnvironment = {
    {"VELMORIA_RESOURCES",
     "the folder of fonts, assets, string tables and bundle information (default: share/velmoria-live beside "
     "the program's bin/ folder)"},
    {"VELMORIA_BUNDLE_INFO", "the extension's bundle information (default: Info.json there)"},
    {"VELMORIA_APP_GROUPS", "the application-group containers (default: ACTIVITY_DIR/app-groups)"},
    {"VELMORIA_FONT_DIR", "a folder searched for fonts before the resource folder's"},
    {"VELMORIA_PHONE_FONTS", "a folder of the phone's own fonts to draw with (as --fonts)"},
};

// A list of terms as --help shows it: the term, then its text from column `column`, wrapped at 100.
std::string listText(const std::vector<ManualEntry>& list, std::size_t column) {
    std::string text;
    for (const auto& e : list) {
        std::string line = "  " + e.term;
        line.resize(std::max(line.size() + 2, column), ' ');
        std::size_t start = 0;
        const std::string& words = e.text;
        while (start < words.size()) {
            std::size_t room = 100 - column;
            std::size_t end = words.size() - start <= room ? words.size() : words.rfind(' ', start + room);
            if (end == std::string::npos || end <= start) end = std::min(words.size(), start + room);
            line += words.substr(start, end - start);
            text += line + "\n";
            line = std::string(column, ' ');
            start = end < words.size() && words[end] == ' ' ? end + 1 : end;
        }
    }
    return text;
}

std::string usageText() {
    std::string text =
        "usage: velmoria-live COMMAND [ARGS]\n"
        "       velmoria-live --version\n"
        "\n"
        "The Velmoria Live Activity extension, off the phone.\n"
        "\n"
        "commands:\n";
    for (const auto& c : commandTable()) {
        std::string line = std::string("  ") + c.name;
        line.resize(12, ' ');
        text += line + c.summary + "\n";
    }
    text +=
        "\n"
        "Run 'velmoria-live COMMAND --help' for a command's options, 'man velmoria-live' for all of them.\n"
        "\n"
        "environment:\n";
    return text + listText(kEnvironment, 24);
}

Manual programManual() {
    Manual manual;
    manual.version = VELMORIA_VERSION;
    manual.summary = "check, render, replay and preview the Velmoria Live Activity off the phone";
    manual.description = {
        "velmoria-live is the Live Activity extension of the Velmoria mobile game, run off the phone. It "
        "decodes "
        "an activity's attributes and content state as the phone does, resolves ranking pushes against the "
        "companion file of the shared application group, picks what to show at a given time, and draws the "
        "lock-screen card and the four Dynamic Island presentations.",
        "An activity is a folder holding attributes.json and state.json, or push.json (an APNs payload whose "
        "aps.content-state is the state; a start push carries its attributes), optionally activity.json "
        "({\"id\": ..., \"now\": ...}) and app-groups/. Single files are given with --attributes, --state "
        "and "
        "--push; --example names the activity shipped with the program. TIME is ISO 8601 with a zone "
        "(2026-12-18T09:00:00Z) or seconds since 1970.",
        "No command overwrites or deletes what it did not write: output folders are written whole under a "
        "hidden name and moved into place, and a folder is replaced only when it holds the .velmoria-live "
        "file this program writes."};
    for (const auto& c : commandTable()) manual.commands.push_back(commandManual(c));
    manual.commonOptions = {{"--help", "print the command's options and exit"},
                            {"--version", "print the program's version and exit"}};
    manual.exitStatus = {
        {"0", "success"},
        {"1",
         "an input fails to decode, an output is refused or cannot be written, or images differ "
         "from the earlier ones"},
        {"2", "a usage error: an unknown option, a missing or unreadable value"},
        {"130, 143", "stopped by SIGINT or SIGTERM"}};
    manual.environment = kEnvironment;
    manual.files = {
        {"/usr/share/velmoria-live/",
         "the fonts, image assets, string tables, bundle information (Info.json) and the example activity"},
        {"/usr/lib/velmoria-live/",
         "velmoria-live-pango.so, loaded for texts that need fallback fonts or complex scripts, "
         "velmoria-live-icu.so, loaded to format dates, times and numbers and check locales and time zones "
         "with ICU, and "
         "velmoria-live-serve.so, the preview server, loaded by serve only"},
        {"/usr/share/doc/velmoria-live/examples/",
         "example activities, one folder each, listed in its README.md"},
        {"OUT_DIR/.velmoria-live",
         "in an output folder: marks it as written by this program, which may replace it"}};
    manual.examples = {
        {"Copy the example activities, to try the commands on them:",
         "cp -r /usr/share/doc/velmoria-live/examples ."},
        {"Check an activity folder and see what it selects:", "velmoria-live check examples/race-and-quest"},
        {"Draw the activity shipped with the program into ./out/example/:", "velmoria-live render --example"},
        {"Draw two activities at scale 2 in German:",
         "velmoria-live render examples/race-and-quest examples/monthly-main \\\n    --out out --scale 2 "
         "--locale de_DE"},
        {"Keep the images as goldens, then compare with them in CI, with an HTML report and JUnit XML:",
         "velmoria-live render examples/*/ --compare goldens --update\nvelmoria-live render examples/*/ "
         "--compare "
         "goldens \\\n    --report report.html --junit render.xml"},
        {"Replay a sequence of pushes and draw its filmstrip:",
         "velmoria-live replay examples/race-pushes-out-of-order --out out/replay"},
        {"Preview the example folders in the browser:", "velmoria-live serve examples/*/ --port 0"},
        {"The JSON Schema of a push, for a server to validate its payloads:",
         "velmoria-live schema push > push.schema.json"}};
    manual.seeAlso = {
        "/usr/share/doc/velmoria-live/README.md",       "/usr/share/doc/velmoria-live/cli.md",
        "/usr/share/doc/velmoria-live/replay.md",       "/usr/share/doc/velmoria-live/layout.md",
        "/usr/share/doc/velmoria-live/text-metrics.md", "/usr/share/doc/velmoria-live/architecture.md"};
    return manual;
}

int run(const widget::ActivityHost& host, int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? std::cerr : std::cout) << usageText();
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "velmoria-live " << VELMORIA_VERSION << "\n";
        return 0;
    }
    // What packaging installs: the manual page and the completion, written from the commands' own options.
    if (args[0] == "--manual-page" || args[0] == "--bash-completion") {
        Manual manual = programManual();
        std::cout << (args[0] == "--manual-page" ? manualPage(manual) : bashCompletion(manual));
        return 0;
    }
    std::string command = args[0];
    args.erase(args.begin());
    bool wantsHelp = std::find(args.begin(), args.end(), "--help") != args.end();
    bool readsResources =
        command == "check" || command == "render" || command == "timeline" || command == "replay";
    if (readsResources && !wantsHelp) {
        if (auto missing = foundation::missingResource()) {
            std::cerr << "velmoria-live: " << *missing << "\n";
            return 1;
        }
    }
    try {
        if (auto status = runCommand(host, command, args)) return *status;
    } catch (const ui::TextModuleError& e) {
        // A broken installation: the first text that needs the module stops the command.
        std::cerr << "velmoria-live: " << e.what() << "\n";
        return 1;
    } catch (const foundation::FormatModuleError& e) {
        std::cerr << "velmoria-live: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "velmoria-live: unknown command '" << command << "'\n\n" << usageText();
    return 2;
}

}  // namespace

}  // namespace velmoria::app

// The extension's entry: the command line is the host that the widget runtime serves.
int main(int argc, char** argv) {
    widget::registerHost(velmoria::app::run);
    const int status = widget::main<velmoria::VelmoriaActivityWidget>(argc, argv);
#if defined(__SANITIZE_ADDRESS__) || defined(VELMORIA_LEAK_CHECK)
    return status;  // the leak check runs at exit
#else
    // Every file is written and renamed by now. What is left (fonts, caches, the pool's idle threads)
    // the kernel frees at once; taking it apart piece by piece took a one-shot 1 to 3 ms.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
#endif
}
