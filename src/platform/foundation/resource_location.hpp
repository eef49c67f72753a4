#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace foundation {

// Where the program's run-time files (fonts, assets, string tables, bundle information) live:
// $VELMORIA_RESOURCES when set, else share/velmoria-live beside the running executable's folder
// (<prefix>/bin/../share/velmoria-live when installed, <build>/share/velmoria-live in a build
// tree, also for test programs one folder down). Never looked up through the working directory.
std::filesystem::path resourceDirectory();

// A module of the program (a shared object loaded when a command needs it): beside the running
// executable in a build tree, else <prefix>/lib/velmoria-live/ when installed; found from
// /proc/self/exe, not from the environment, so no outside setting picks the code that runs.
std::filesystem::path programModule(const std::string& name);

// The first of the folders and files every command reads that is missing, as one message naming
// its path; none when all are there.
std::optional<std::string> missingResource();

}  // namespace foundation
