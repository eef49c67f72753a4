#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli/arguments.hpp"
#include "app/cli/manual_page.hpp"

namespace velmoria::app {

// The commands, as bits: an option row names every command that takes it.
enum CommandSet : unsigned {
    kCheck = 1,
    kRender = 2,
    kTimeline = 4,
    kSchema = 8,
    kReplay = 16,
    kServe = 32,
    kActivityCommands = kCheck | kRender | kTimeline | kReplay,
    kDrawingCommands = kRender | kTimeline | kReplay,
    kAllCommands = 63,
};

// Where an option shows in a command's help: what to read, how to draw it, what to write.
enum class OptionGroup { input, settings, output };

// One option of one or more commands, the way every command's --help, the manual page, the
// completion and docs/cli.md show it. An option whose meaning differs by command has a row for each.
struct OptionRow {
    const char* name;     // "--scale", or an argument such as "ACTIVITY_DIR"
    const char* metavar;  // "N"; none for a flag
    unsigned commands;    // CommandSet bits
    OptionGroup group;
    const char* help;
    OptionValue::Kind kind = OptionValue::Kind::free;
    std::vector<std::string> values = {};  // the allowed words, for kind words

    bool argument() const { return name[0] != '-'; }
    bool takesValue() const { return metavar != nullptr && !argument(); }
};

// A spelling that worked before and still does for one release: `from` (with `value`, when only that
// value was renamed) reads as `to` (and `toValue`), with a note on stderr.
struct OldSpelling {
    unsigned commands;
    const char* from;
    const char* value;  // none: any value
    const char* to;     // none: the default, so nothing
    const char* toValue;
};

// One command's texts around its options.
struct CommandText {
    const char* name;
    unsigned bit;
    const char* summary;
    std::vector<std::string> synopsis;     // after "velmoria-live NAME"
    std::vector<std::string> description;  // paragraphs
    std::vector<std::string> notes;        // paragraphs after the options
    const char* exitStatus;
};

const std::vector<OptionRow>& optionTable();
const std::vector<OldSpelling>& oldSpellings();
const std::vector<CommandText>& commandTable();

// The command of that name; none for an unknown one.
const CommandText* commandText(const std::string& name);

// The rows of one command, in the order its help lists them (inputs, settings, outputs).
std::vector<const OptionRow*> optionsOf(unsigned command);

// The parser of one command's options: its rows, --help and --version.
Arguments argumentsOf(const CommandText& command);

// The old spellings among `args` rewritten; each rewritten one noted in `notes`, one line each.
std::vector<std::string> currentSpelling(const CommandText& command, const std::vector<std::string>& args,
                                         std::vector<std::string>& notes);

// A command's --help, from the table.
std::string helpText(const CommandText& command);

// A command as the manual page and the completion show it.
CommandManual commandManual(const CommandText& command);

}  // namespace velmoria::app
