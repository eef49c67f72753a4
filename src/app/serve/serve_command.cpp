#include "app/serve/serve_command.hpp"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "app/cli/arguments.hpp"
#include "app/input/command_support.hpp"
#include "app/rendering/render_settings.hpp"
#include "app/serve/preview_server_module.hpp"

extern char** environ;

namespace velmoria::app {

namespace {

bool isLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

void openInBrowser(const std::string& url) {
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        std::cerr << "velmoria-live serve: --open: cannot run xdg-open; open " << url << " yourself\n";
        return;
    }
    // xdg-open hands the URL on and returns; reap it on the side.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace

int runServe(const widget::ActivityHost& host, const std::vector<std::string>& args) {
    Arguments arguments;
    if (auto status = readArguments("serve", args, arguments)) return *status;
    if (auto error = readFontsOption(arguments)) {
        std::cerr << "velmoria-live serve: " << *error << "\n";
        return 2;
    }
    const std::string address = arguments.value("--host").value_or("127.0.0.1");
    int port = 8111;
    if (auto text = arguments.value("--port")) {
        if (text->empty() || text->size() > 5 || text->find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(*text) > 65535) {
            std::cerr << "velmoria-live serve: --port: give a number from 0 to 65535\n";
            return 2;
        }
        port = std::stoi(*text);
    }
    std::string problem;
    std::optional<std::vector<ServedFolder>> folders;
    if (arguments.has("--example") && !arguments.positional().empty()) {
        std::cerr << "velmoria-live serve: --example stands for the activity folders; give no other\n";
        return 2;
    }
    if (arguments.positional().empty()) {
        folders = servedFolders({(resourceDirectory() / "example").string()}, problem);
        if (folders) {
            folders->front().id = "example";
            folders->front().readOnly = true;
        }
    } else {
        folders = servedFolders(arguments.positional(), problem);
    }
    if (!folders) {
        std::cerr << "velmoria-live serve: " << problem << "\n";
        return 2;
    }
    if (!isLoopback(address)) {
        std::cerr
            << "velmoria-live serve: warning: listening on " << address
            << ", not loopback: anyone who reaches this machine can read and change the served folders\n";
    }

    // By default each of a long-running server's threads comes to its own malloc arena, and each arena keeps
    // what it once held: with two, a soak of 8 clients drew as many renders a second in ~50 MB less.
    mallopt(M_ARENA_MAX, 2);

    // Interruptions are taken by one thread of ours; every other thread keeps them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A browser that goes away mid-answer must not end the program.
    signal(SIGPIPE, SIG_IGN);

    std::string error;
    auto service = RenderingService::open(host, error);
    if (!service) {
        std::cerr << "velmoria-live serve: " << error << "\n";
        return 1;
    }
    auto opened = openPreviewServer(*service, std::move(*folders), error);
    if (!opened) {
        std::cerr << "velmoria-live serve: " << error << "\n";
        return 1;
    }
    PreviewServerControl& server = *opened;
    if (auto bad = server.bind(address, port)) {
        std::cerr << "velmoria-live serve: " << *bad << "\n";
        return 1;
    }
    std::cout << server.url() << std::endl;
    if (arguments.has("--open")) openInBrowser(server.url());

    std::atomic<bool> served{false};
    std::thread stopper([&] {
        const timespec tick{0, 200'000'000};
        while (!served) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                server.stop();
                return;
            }
        }
    });
    server.run();
    served = true;
    stopper.join();
    return 0;
}

}  // namespace velmoria::app
