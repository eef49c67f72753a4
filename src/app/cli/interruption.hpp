#pragma once

namespace velmoria::app {

// While one lives, SIGINT and SIGTERM ask the command to stop rather than end the process at
// once: it schedules no more work, lets what runs finish (so no temporary folder is left), flushes
// its output and says what it did. A second signal ends the process as usual. A signal the
// process was started ignoring stays ignored. One lives at a time.
class Interruption {
  public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    // Whether a signal asked to stop; safe from any thread.
    static bool requested();
    // The signal that asked, or 0.
    static int signal();
    // 128 + the signal: 130 for SIGINT, 143 for SIGTERM.
    static int exitStatus();
    // "SIGINT" or "SIGTERM".
    static const char* signalName();
};

}  // namespace velmoria::app
