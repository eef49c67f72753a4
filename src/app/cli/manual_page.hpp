#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velmoria::app {

// One term of a list (an option with its value, an argument, a variable, a file) and what it says.
struct ManualEntry {
    std::string term;
    std::string text;
};

// What an option's value is, for completion: words to choose from, a file, a folder, a time zone,
// or something only the user knows (a time, an id), for which nothing is offered.
struct OptionValue {
    enum class Kind { words, file, folder, timeZone, free };
    std::string option;
    Kind kind = Kind::free;
    std::vector<std::string> words;
};

// One command as the manual page and the completion show it.
struct CommandManual {
    std::string name;
    std::string summary;
    std::vector<std::string> synopsis;
    std::vector<std::string> description;  // paragraphs
    std::vector<ManualEntry> options;
    std::string exitStatus;
    std::vector<std::string> optionNames;  // every option the command takes, for completion
    std::vector<OptionValue> values;       // the options that take a value
    std::vector<std::string> words;        // fixed words after the command (schema's documents)
};

struct Manual {
    std::string version;
    std::string summary;
    std::vector<std::string> description;
    std::vector<CommandManual> commands;
    std::vector<ManualEntry> commonOptions;  // taken by every command
    std::vector<ManualEntry> exitStatus;
    std::vector<ManualEntry> environment;
    std::vector<ManualEntry> files;
    std::vector<ManualEntry> examples;  // what it does, and the command
    std::vector<std::string> seeAlso;
};

// The manual page, in man(7) roff.
std::string manualPage(const Manual& manual);

// A bash completion script: the commands, each command's options, and after an option that takes a
// value the values it allows (files only where it takes a file).
std::string bashCompletion(const Manual& manual);

}  // namespace velmoria::app
