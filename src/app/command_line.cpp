#include "app/command_line.hpp"

#include <iostream>
#include <string>
#include <vector>

#include "app/check_command.hpp"
#include "app/render_command.hpp"
#include "app/replay_command.hpp"
#include "app/timeline_command.hpp"
#include "platform/widget/widget_main.hpp"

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
    "  replay    a sequence of pushes applied as the phone applies them, event by event\n"
    "\n"
    "Run 'velmoria-live COMMAND --help' for a command's options.\n";

int run(const widget::ActivityHost& host, int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "check") return runCheck(args);
    if (command == "render") return runRender(host, args);
    if (command == "timeline") return runTimeline(host, args);
    if (command == "replay") return runReplay(host, args);
    std::cerr << "velmoria-live: unknown command '" << command << "'\n\n" << kUsage;
    return 2;
}

}  // namespace

void installCommandLine() {
    widget::registerHost(run);
}

}  // namespace velmoria::app
