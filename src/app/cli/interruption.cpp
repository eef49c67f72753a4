#include "app/cli/interruption.hpp"

#include <atomic>
#include <csignal>

namespace velmoria::app {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

struct sigaction previous[2];
bool installed[2] = {false, false};
constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void onSignal(int number) {
    int none = 0;
    received.compare_exchange_strong(none, number);
}

}  // namespace

Interruption::Interruption() {
    received = 0;
    for (int i = 0; i < 2; ++i) {
        struct sigaction old {};
        if (::sigaction(kSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // The handler runs once; the next signal finds the default again and ends the process.
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        installed[i] = ::sigaction(kSignals[i], &action, &previous[i]) == 0;
    }
}

Interruption::~Interruption() {
    for (int i = 0; i < 2; ++i) {
        if (installed[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
        installed[i] = false;
    }
}

bool Interruption::requested() {
    return received.load() != 0;
}

int Interruption::signal() {
    return received.load();
}

int Interruption::exitStatus() {
    return 128 + received.load();
}

const char* Interruption::signalName() {
    return received.load() == SIGTERM ? "SIGTERM" : "SIGINT";
}

}  // namespace velmoria::app
