#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "app/check/check_command.hpp"
#include "app/check/schema_command.hpp"
#include "app/render/render_command.hpp"
#include "app/replay/replay_command.hpp"
#include "app/serve/serve_command.hpp"
#include "app/timeline/timeline_command.hpp"
#include "platform/foundation/resource_location.hpp"
#include "platform/ui/text/pango_text.hpp"
#include "platform/widget/widget_main.hpp"
#include "surfaces/velmoria_activity_widget.hpp"

namespace velmoria::app {

namespace {

constexpr const char* kUsage =
    "usage: velmoria-live COMMAND [ARGS]\n"
    "\n"
    "The Velmoria Live Activity extension, off the phone.\n"
    "\n"
    "commands:\n"
    "  check     decode an activity's payloads, say where they fail, show what it selects\n"
    "  render    draw the lock screen and every Dynamic Island presentation, with warnings\n"
    "  timeline  every instant at which the selection changes, with the deep links\n"
    "  schema    the JSON Schema of the attributes, content state, push or companion file\n"
    "  replay    a sequence of pushes applied as the phone applies them, event by event\n"
    "  serve     a live preview in the browser that redraws as the payloads are edited\n"
    "\n"
    "Run 'velmoria-live COMMAND --help' for a command's options.\n"
    "\n"
    "environment:\n"
    "  VELMORIA_RESOURCES    the folder of fonts, assets, string tables and bundle information\n"
    "                        (default: share/velmoria-live beside the program's bin/ folder)\n"
    "  VELMORIA_BUNDLE_INFO  the extension's bundle information (default: Info.json there)\n"
    "  VELMORIA_APP_GROUPS   the application-group containers (default: ACTIVITY_DIR/app-groups)\n"
    "  VELMORIA_FONT_DIR     a folder searched for fonts before the resource folder's\n"
    "  VELMORIA_PHONE_FONTS  a folder of the phone's own fonts to draw with (as --fonts)\n";

int run(const widget::ActivityHost& host, int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? 2 : 0;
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
        if (command == "check") return runCheck(args);
        if (command == "render") return runRender(host, args);
        if (command == "timeline") return runTimeline(host, args);
        if (command == "schema") return runSchema(args);
        if (command == "replay") return runReplay(host, args);
        if (command == "serve") return runServe(host, args);
    } catch (const ui::TextModuleError& e) {
        // A broken installation: the first text that needs the module stops the command.
        std::cerr << "velmoria-live: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "velmoria-live: unknown command '" << command << "'\n\n" << kUsage;
    return 2;
}

}  // namespace

}  // namespace velmoria::app

// The extension's entry: the command line is the host that the widget runtime serves.
int main(int argc, char** argv) {
    widget::registerHost(velmoria::app::run);
    return widget::main<velmoria::VelmoriaActivityWidget>(argc, argv);
}
