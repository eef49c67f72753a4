#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli/arguments.hpp"
#include "app/input/activity_input.hpp"
#include "platform/json/writer.hpp"

namespace velmoria::app {

// The flag that names the activity shipped with the program, for every activity command.
inline constexpr const char* kExampleFlag = "--example";

// Reads a command's arguments by the option table into `arguments`: the exit status when the command
// ends here (2 after a usage error, said on stderr; 0 after --help or --version), else none. Old
// spellings are read as the current ones, each with a note on stderr.
std::optional<int> readArguments(const char* command, const std::vector<std::string>& args,
                                 Arguments& arguments);

// The shipped activity with --example, else activity folders from the positional arguments, or one activity
// from --attributes with
// --state or --push. Fills `problem` with a usage error.
std::optional<std::vector<ActivitySource>> activitySources(const Arguments& arguments, bool allowMany,
                                                           std::string& problem);

// --now, when given; fills `problem` when it cannot be read.
std::optional<foundation::Date> nowOption(const Arguments& arguments, std::string& problem);

// The clock of one request: --now, else activity.json's now, else the system clock.
foundation::Clock clockFor(const std::optional<foundation::Date>& nowOverride,
                           const LoadedActivity& activity);

// The errors under `name`, each with its file, path, kind, message, and line, column and note when known.
void writeErrors(json::Writer& w, const std::vector<InputError>& errors, const char* name = "errors");
void writeNullableString(json::Writer& w, const char* name, const std::optional<std::string>& value);

}  // namespace velmoria::app
