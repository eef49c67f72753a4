#include "app/input/command_support.hpp"

#include <iostream>

#include "app/cli/iso_time.hpp"
#include "app/cli/option_table.hpp"

namespace velmoria::app {

std::optional<int> readArguments(const char* command, const std::vector<std::string>& args,
                                 Arguments& arguments) {
    const CommandText& text = *commandText(command);
    std::vector<std::string> notes;
    auto current = currentSpelling(text, args, notes);
    for (const auto& note : notes) std::cerr << "velmoria-live " << command << ": note: " << note << "\n";
    arguments = argumentsOf(text);
    if (auto problem = arguments.parse(current)) {
        std::cerr << "velmoria-live " << command << ": " << *problem << "\nRun 'velmoria-live " << command
                  << " --help' for its options.\n";
        return 2;
    }
    if (arguments.has("--help")) {
        std::cout << helpText(text);
        return 0;
    }
    if (arguments.has("--version")) {
        std::cout << "velmoria-live " << VELMORIA_VERSION << "\n";
        return 0;
    }
    return std::nullopt;
}

std::optional<std::vector<ActivitySource>> activitySources(const Arguments& arguments, bool allowMany,
                                                           std::string& problem) {
    bool singleFiles =
        arguments.value("--attributes") || arguments.value("--state") || arguments.value("--push");
    std::vector<ActivitySource> sources;
    if (arguments.has(kExampleFlag)) {
        if (singleFiles || !arguments.positional().empty()) {
            problem = "--example stands for the activity folder; give no other";
            return std::nullopt;
        }
        auto source = ActivitySource::fromFolder(resourceDirectory() / "example", problem);
        if (!source) return std::nullopt;
        source->name = "example";
        sources.push_back(*source);
    } else if (!arguments.positional().empty()) {
        if (singleFiles) {
            problem = "give activity folders or single files, not both";
            return std::nullopt;
        }
        if (!allowMany && arguments.positional().size() > 1) {
            problem = "give one activity folder";
            return std::nullopt;
        }
        for (const auto& folder : arguments.positional()) {
            auto source = ActivitySource::fromFolder(folder, problem);
            if (!source) return std::nullopt;
            sources.push_back(*source);
        }
    } else if ((arguments.value("--attributes") || arguments.value("--push")) &&
               arguments.value("--state").has_value() != arguments.value("--push").has_value()) {
        // A start push alone carries its own attributes.
        ActivitySource source;
        if (auto attributes = arguments.value("--attributes")) source.attributesFile = *attributes;
        source.stateIsPush = arguments.value("--push").has_value();
        source.stateFile = source.stateIsPush ? *arguments.value("--push") : *arguments.value("--state");
        source.name = source.stateFile.stem().string();
        sources.push_back(source);
    } else {
        problem = allowMany
                      ? "give activity folders, or --attributes with --state or --push, or a start --push"
                      : "give one activity folder, or --attributes with --state or --push, or a start --push";
        return std::nullopt;
    }
    for (auto& source : sources) {
        source.id = arguments.value("--id");
        if (auto groups = arguments.value("--app-groups")) source.appGroups = std::filesystem::path(*groups);
        if (auto info = arguments.value("--bundle-info")) source.bundleInfo = std::filesystem::path(*info);
    }
    if (sources.size() > 1 && arguments.value("--id")) {
        problem = "--id names one activity; give it with one folder";
        return std::nullopt;
    }
    return sources;
}

std::optional<foundation::Date> nowOption(const Arguments& arguments, std::string& problem) {
    auto text = arguments.value("--now");
    if (!text) return std::nullopt;
    auto now = parseTime(*text);
    if (!now) {
        problem = "--now: cannot read \"" + *text +
                  "\": give ISO 8601 with a zone (2026-12-18T09:00:00Z) or seconds since 1970";
    }
    return now;
}

foundation::Clock clockFor(const std::optional<foundation::Date>& nowOverride,
                           const LoadedActivity& activity) {
    if (nowOverride) return foundation::Clock::fixed(*nowOverride);
    if (activity.now) return foundation::Clock::fixed(*activity.now);
    return foundation::Clock::system();
}

void writeErrors(json::Writer& w, const std::vector<InputError>& errors, const char* name) {
    w.key(name).beginArray();
    for (const auto& e : errors) {
        w.beginObject()
            .member("file", e.file)
            .member("path", e.path)
            .member("kind", e.kind)
            .member("message", e.message);
        if (e.line > 0) {
            w.member("line", static_cast<std::int64_t>(e.line))
                .member("column", static_cast<std::int64_t>(e.column));
        }
        if (!e.note.empty()) w.member("note", e.note);
        w.endObject();
    }
    w.endArray();
}

void writeNullableString(json::Writer& w, const char* name, const std::optional<std::string>& value) {
    w.key(name);
    if (value)
        w.string(*value);
    else
        w.null();
}

}  // namespace velmoria::app
