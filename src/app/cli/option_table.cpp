#include "app/cli/option_table.hpp"

#include <algorithm>

namespace velmoria::app {

namespace {

using K = OptionValue::Kind;
using G = OptionGroup;

constexpr std::size_t kHelpColumn = 26;
constexpr std::size_t kHelpWidth = 100;

// Words wrapped to `width` columns, every line after the first indented by `indent`.
std::string wrapped(const std::string& words, std::size_t first, std::size_t indent, std::size_t width) {
    std::string out;
    std::size_t column = first, start = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        std::string word = words.substr(start, end - start);
        if (column > indent && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (column > first || (column == first && !out.empty())) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        start = end + 1;
    }
    return out;
}

std::string term(const OptionRow& row) {
    std::string text = row.name;
    if (row.takesValue()) text += std::string(" ") + row.metavar;
    return text;
}

}  // namespace

const std::vector<OptionRow>& optionTable() {
    static const std::vector<OptionRow> rows = {
        // What to read.
        {"ACTIVITY_DIR", "", kCheck | kRender | kTimeline, G::input,
         "an activity folder: attributes.json, and state.json or push.json (an APNs payload whose "
         "aps.content-state is the state; a start push, aps.event \"start\", needs no attributes.json), "
         "optionally activity.json ({\"id\": ..., \"now\": ...}) and app-groups/; check and render take "
         "several"},
        {"ACTIVITY_DIR", "", kReplay, G::input,
         "a folder with pushes/ (APNs payloads, *.json, arriving at their own aps.timestamp, or at the "
         "times of pushes/schedule.json: [{\"file\": \"02-update.json\", \"arrives\": TIME}, ...]); "
         "state.json and attributes.json for an activity running from the start (without them it waits "
         "for a start push); optionally activity.json and app-groups/"},
        {"ACTIVITY_DIR", "", kServe, G::input, "folders to serve (default: the built-in example, read-only)"},
        {"DOCUMENT",
         "",
         kSchema,
         G::input,
         "attributes (attributes.json), content-state (state.json), push (an APNs payload whose "
         "aps.content-state is the state: push.json) or companions (monthly-companions.json)",
         K::words,
         {"attributes", "content-state", "push", "companions"}},
        {"--example", nullptr, kCheck | kRender | kTimeline | kServe, G::input,
         "the activity shipped with the program, in place of a folder"},
        {"--attributes", "FILE", kActivityCommands, G::input, "the attributes as a single file", K::file},
        {"--state", "FILE", kActivityCommands, G::input, "the content state as a single file", K::file},
        {"--push", "FILE", kCheck | kRender | kTimeline, G::input,
         "an APNs payload as a single file, in place of --state; a start push needs no --attributes",
         K::file},
        {"--pushes", "FILE", kReplay, G::input,
         "one payload per line, {\"aps\": {...}, \"arrives\": TIME} (default: the folder's pushes/); a line "
         "without arrives arrives at its aps.timestamp",
         K::file},
        {"--companions", "FILE", kCheck, G::input, "check a companion file on its own", K::file},
        {"--id", "ID", kActivityCommands, G::input,
         "the activity identifier (default: activity.json's id, else the folder's name)"},
        {"--app-groups", "DIR", kActivityCommands, G::input,
         "the application-group containers (default: $VELMORIA_APP_GROUPS, else ACTIVITY_DIR/app-groups)",
         K::folder},
        {"--bundle-info", "FILE", kActivityCommands, G::input,
         "the extension's bundle information (default: $VELMORIA_BUNDLE_INFO, else the one shipped with the "
         "program)",
         K::file},

        // How to draw it.
        {"--now", "TIME", kCheck | kRender, G::settings,
         "the instant to look at (default: activity.json's now, else the clock)"},
        {"--now", "TIME", kTimeline | kReplay, G::settings, "the same as --from"},
        {"--from", "TIME", kTimeline, G::settings,
         "the start of the window (default: activity.json's now, else the clock)"},
        {"--from", "TIME", kReplay, G::settings,
         "the start (default: activity.json's now, else the first arrival)"},
        {"--to", "TIME", kTimeline, G::settings, "the end of the window (default: the last item's end)"},
        {"--to", "TIME", kReplay, G::settings,
         "stop there (default: when the activity is dismissed and every push arrived)"},
        {"--device",
         "NAME",
         kDrawingCommands,
         G::settings,
         "iphone-6.1 (default) or iphone-6.7",
         K::words,
         {"iphone-6.1", "iphone-6.7"}},
        {"--scale", "N", kDrawingCommands, G::settings, "1, 2 or 3 (default 3)", K::words, {"1", "2", "3"}},
        {"--locale", "ID", kDrawingCommands, G::settings, "the device's locale (default en_US)"},
        {"--time-zone", "TZ", kDrawingCommands, G::settings, "an IANA time zone (default UTC)", K::timeZone},
        {"--layout-direction",
         "D",
         kDrawingCommands,
         G::settings,
         "ltr or rtl (default: the locale's)",
         K::words,
         {"ltr", "rtl"}},
        {"--format", "F", kRender | kTimeline, G::settings, "png (default) or svg", K::words, {"png", "svg"}},
        {"--fonts", "DIR", kDrawingCommands | kServe, G::settings,
         "draw with the phone's own fonts from DIR (static SF Pro Text or SF Pro, and SF Pro Rounded files) "
         "and "
         "their own metrics (default: $VELMORIA_PHONE_FONTS, else the stand-in fonts laid out with the "
         "phone's "
         "metrics)",
         K::folder},

        // What to write.
        {"--out", "DIR", kRender, G::output,
         "where to write (default ./out/<activity>; with several activities, DIR/<activity>; activities of "
         "one folder name go to <activity>, <activity>-2, ...). A folder there is replaced only when this "
         "program wrote it (it holds a .velmoria-live file); anything else, and any folder that is or holds "
         "an input, is refused before anything is written",
         K::folder},
        {"--out", "DIR", kTimeline, G::output,
         "with --render: where the numbered folders go (default ./out/<activity>-timeline); an earlier "
         "timeline there is replaced whole, and only when this program wrote it",
         K::folder},
        {"--out", "DIR", kReplay, G::output,
         "also draw the filmstrip into DIR: filmstrip-lock-screen.png and one sheet per Dynamic Island "
         "presentation (a row per frame, labelled with its time and event; past ten frames, a sheet per ten, "
         "filmstrip-lock-screen-01.png, -02, ...), each frame's presentations in DIR/01-<time>-<event>/ as "
         "render writes them (with frame.json), replay.json, and replay.html, a page that steps through the "
         "frames' images beside it; only a DIR this program wrote is replaced, never an input folder",
         K::folder},
        {"--render", nullptr, kTimeline, G::output,
         "also draw every presentation at each instant, into numbered folders DIR/01-<time>/, "
         "DIR/02-<time>/, ..."},
        {"--compare", "DIR", kRender, G::output,
         "compare the images with DIR/<activity>/ and write a .diff.png beside each image that differs; exit "
         "1 on any difference; --out may not be, hold or lie inside DIR/<activity>/ (only --update rewrites "
         "the earlier images)",
         K::folder},
        {"--tolerance", "N", kRender, G::output,
         "the per-channel difference allowed by --compare (0 to 255, default 0)"},
        {"--update", nullptr, kRender, G::output,
         "with --compare: rewrite DIR/<activity>/ with the new images and golden.json, the settings, program "
         "version and faces they were drawn with; a later --compare names the settings that differ from them "
         "before any pixel count"},
        {"--report", "FILE", kRender, G::output,
         "with --compare: one self-contained HTML page (images inline), the differing first: for each "
         "presentation that differs the earlier image, the new one and the diff side by side, with the "
         "differing pixel count and the warnings",
         K::file},
        {"--strict", nullptr, kCheck, G::output, "warnings and lints fail too"},
        {"--strict", nullptr, kRender, G::output, "an activity with any warning or lint fails"},
        {"--strict", nullptr, kReplay, G::output,
         "a push that is dropped, cannot be read or has no time to arrive at fails"},
        {"--junit", "FILE", kCheck, G::output,
         "also write the verdicts as JUnit XML (a test case per activity), replacing only a file that "
         "velmoria-live wrote",
         K::file},
        {"--junit", "FILE", kRender, G::output,
         "JUnit XML: a test case per activity (with --compare, per activity and presentation, a failure "
         "naming its diff image, and the payload's verdict); --report and --junit replace only a file that "
         "velmoria-live wrote, and must be two files",
         K::file},
        {"--junit", "FILE", kReplay, G::output,
         "also write JUnit XML, a test case per push (failing as --strict fails), replacing only a file that "
         "velmoria-live wrote",
         K::file},
        {"--github", nullptr, kCheck, G::output,
         "each failure, warning and lint as a GitHub Actions annotation (::error "
         "file=...,line=...,col=...::message), shown on the pull request"},
        {"--github", nullptr, kRender, G::output,
         "also print each refusal, warning and lint of a payload as a GitHub Actions annotation (::error "
         "file=...,line=...,col=...::message)"},
        {"--github", nullptr, kReplay, G::output,
         "also print each dropped push as a GitHub Actions annotation (an error with --strict, else a "
         "warning)"},
        {"--json", nullptr, kCheck, G::output, "one JSON line per activity"},
        {"--json", nullptr, kTimeline, G::output, "machine-readable output"},
        {"--json", nullptr, kRender, G::output,
         "one JSON line per activity instead of text, its warnings and notes whole"},
        {"--json", nullptr, kReplay, G::output,
         "machine-readable output: the events, and the frames with their selection, main item, deep links "
         "and "
         "warnings"},
        {"--quiet", nullptr, kActivityCommands, G::output,
         "print only failures and the summary line, not each item, instant, event or warning"},
        {"--host", "ADDRESS", kServe, G::output,
         "the address to listen on (default 127.0.0.1); anything but loopback lets other machines read and "
         "write the served folders"},
        {"--port", "N", kServe, G::output, "the port (default 8111; 0 picks a free one)"},
        {"--open", nullptr, kServe, G::output, "open the page in the desktop's browser (xdg-open)"},
    };
    return rows;
}

const std::vector<OldSpelling>& oldSpellings() {
    static const std::vector<OldSpelling> spellings = {
        {kCheck, "--format", "github", "--github", nullptr},
        {kCheck, "--format", "text", nullptr, nullptr},
    };
    return spellings;
}

const std::vector<CommandText>& commandTable() {
    static const std::vector<CommandText> commands = {
        {"check",
         kCheck,
         "decode an activity's payloads, say where they fail, show what it selects",
         {"ACTIVITY_DIR... [options]", "--example [options]",
          "--attributes FILE (--state FILE | --push FILE) [options]", "--push FILE [options]",
          "--companions FILE [options]"},
         {"Decodes each activity's attributes and content state as the phone would and gives the phone's "
          "verdict: where a file fails to decode (its line and column), and what the phone or APNs would "
          "refuse of a payload that decodes (a content state or push over 4096 bytes, no timestamp, an event "
          "other than start, update and end, a start push that starts nothing). Under the verdict come the "
          "warnings (what the phone may not read as meant) and the lints (what it passes over: unknown "
          "members, times in milliseconds, items never shown and why), then the resolved and selected items "
          "with both deep links. Several folders get a verdict each and a summary line."},
         {"TIME is ISO 8601 with a zone (2026-12-18T09:00:00Z) or seconds since 1970."},
         "0 when every activity passes, 1 when one fails (or, with --strict, warns), 2 usage."},
        {"render",
         kRender,
         "draw the lock screen and every Dynamic Island presentation, with warnings",
         {"ACTIVITY_DIR... [options]", "--example [options]",
          "--attributes FILE (--state FILE | --push FILE) [options]", "--push FILE [options]"},
         {"Draws every presentation of each activity as the phone would: lock-screen.png (when the lock "
          "screen "
          "shows anything), island-compact.png, island-compact-leading.png, island-compact-trailing.png, "
          "island-minimal.png, island-expanded.png, and presentations.json with every text as drawn, the "
          "accessibility labels, and warnings where text was shrunk or cut, a character has no font that "
          "draws "
          "it (missingGlyph), a text held control characters (controlCharacters: they are not drawn), an "
          "image "
          "is missing, or a text, image or shape lies partly or wholly outside the presentation's shape "
          "(cutOff: how many points, which edge, the texts and the frame of them all; one warning for all "
          "the "
          "elements cut at one place). Where a text's room is within what the stand-in fonts' widths may be "
          "off by, presentations.json has a note (nearLimit) instead of a warning: the phone may decide "
          "either way. Each activity's line counts its warnings, notes (near limit) and lints, and lists "
          "them under their presentation."},
         {"Several folders render in parallel on all cores. On SIGINT or SIGTERM no further activity starts; "
          "those drawing finish, and a summary says how many were not started.",
          "A payload the phone or APNs would refuse (as check says) is drawn all the same, and fails.",
          "TIME is ISO 8601 with a zone (2026-12-18T09:00:00Z) or seconds since 1970."},
         "0 ok, 1 an input fails or would be refused, a folder is refused, a write fails or an image differs "
         "(or, with --strict, an activity warns), 2 usage, 130 or 143 stopped by SIGINT or SIGTERM."},
        {"timeline",
         kTimeline,
         "every instant at which the selection changes, with the deep links",
         {"(ACTIVITY_DIR | --example) [options]", "--attributes FILE (--state FILE | --push FILE) [options]"},
         {"Lists every instant in the window at which the activity's selection changes (an item ends), with "
          "the "
          "main item, the others and both deep links at each. The settings apply to --render."},
         {"TIME is ISO 8601 with a zone (2026-12-18T09:00:00Z) or seconds since 1970."},
         "0 ok, 1 an input fails or DIR is refused, 2 usage, 130 or 143 stopped by SIGINT or SIGTERM "
         "(nothing "
         "written)."},
        {"schema",
         kSchema,
         "the JSON Schema of the attributes, content state, push or companion file",
         {"attributes|content-state|push|companions"},
         {"Prints the JSON Schema (draft 2020-12) of one document, written from the same member lists the "
          "decoder reads, so a server can validate a payload before it sends it."},
         {"What a schema cannot say is listed in its description."},
         "0 ok, 2 usage."},
        {"replay",
         kReplay,
         "a sequence of pushes applied as the phone applies them, event by event",
         {"ACTIVITY_DIR [options]", "--pushes FILE [--attributes FILE --state FILE] [options]"},
         {"Applies a sequence of pushes to the activity as the phone applies them, and prints one line per "
          "event: a push arrived, was applied or dropped (and why), the activity started, ended, went stale, "
          "reached its eight-hour limit or was dismissed, and every change of the selection between pushes."},
         {"A push that cannot be read is reported with its file and line, and the replay goes on.",
          "TIME is ISO 8601 with a zone (2026-12-18T09:00:00Z) or seconds since 1970."},
         "0 the replay ran, 1 an input fails (attributes, state, schedule), DIR is refused or, with "
         "--strict, a push is dropped, 2 usage, 130 or 143 stopped by SIGINT or SIGTERM while drawing "
         "(nothing written)."},
        {"serve",
         kServe,
         "a live preview in the browser that redraws as the payloads are edited",
         {"[ACTIVITY_DIR... | --example] [options]"},
         {"Serves a live preview of the activity folders (without any, the built-in example, read-only): a "
          "page "
          "that draws every presentation as render does and redraws as you edit the payloads there or in "
          "your "
          "own editor, and saves your edits back into the folder. Prints the page's URL and runs until "
          "interrupted (Ctrl-C or SIGTERM), then stops cleanly."},
         {"Only attributes.json, state.json or push.json and activity.json of the served folders are read "
          "and "
          "written."},
         "0 after a clean stop, 1 when the server cannot start, 2 usage."},
    };
    return commands;
}

const CommandText* commandText(const std::string& name) {
    for (const auto& c : commandTable())
        if (name == c.name) return &c;
    return nullptr;
}

std::vector<const OptionRow*> optionsOf(unsigned command) {
    std::vector<const OptionRow*> rows;
    for (G group : {G::input, G::settings, G::output}) {
        for (const auto& row : optionTable())
            if ((row.commands & command) && row.group == group) rows.push_back(&row);
    }
    return rows;
}

Arguments argumentsOf(const CommandText& command) {
    std::set<std::string> values, flags = {"--help", "--version"};
    for (const auto* row : optionsOf(command.bit)) {
        if (row->argument()) continue;
        (row->takesValue() ? values : flags).insert(row->name);
    }
    return Arguments(values, flags);
}

std::vector<std::string> currentSpelling(const CommandText& command, const std::vector<std::string>& args,
                                         std::vector<std::string>& notes) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            out.insert(out.end(), args.begin() + static_cast<long>(i), args.end());
            break;
        }
        std::string name = args[i], value;
        bool inlineValue = false, hasValue = false;
        if (auto eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = hasValue = true;
        } else if (i + 1 < args.size()) {
            value = args[i + 1];
            hasValue = true;
        }
        const OldSpelling* old = nullptr;
        for (const auto& s : oldSpellings()) {
            if ((s.commands & command.bit) && name == s.from && hasValue && (!s.value || value == s.value))
                old = &s;
        }
        if (!old) {
            out.push_back(args[i]);
            continue;
        }
        std::string was = name + " " + value;
        if (old->to) {
            out.push_back(old->toValue ? std::string(old->to) + "=" + old->toValue : std::string(old->to));
            notes.push_back(was + " is now " +
                            (old->toValue ? std::string(old->to) + " " + old->toValue : old->to) +
                            "; the old spelling goes in the next release");
        } else {
            notes.push_back(was +
                            " is the default now; give nothing (the old spelling goes in the next release)");
        }
        if (!inlineValue) ++i;
    }
    return out;
}

std::string helpText(const CommandText& command) {
    std::string text;
    for (std::size_t i = 0; i < command.synopsis.size(); ++i)
        text += std::string(i == 0 ? "usage: " : "       ") + "velmoria-live " + command.name + " " +
                command.synopsis[i] + "\n";
    for (const auto& p : command.description) text += "\n" + wrapped(p, 0, 0, kHelpWidth) + "\n";
    const char* headings[] = {"input:", "settings:", "output:"};
    auto rows = optionsOf(command.bit);
    for (G group : {G::input, G::settings, G::output}) {
        bool first = true;
        for (const auto* row : rows) {
            if (row->group != group) continue;
            if (first) text += std::string("\n") + headings[static_cast<int>(group)] + "\n";
            first = false;
            std::string line = "  " + term(*row);
            if (line.size() + 2 > kHelpColumn)
                line += "\n" + std::string(kHelpColumn, ' ');
            else
                line.resize(kHelpColumn, ' ');
            text += line + wrapped(row->help, kHelpColumn, kHelpColumn, kHelpWidth) + "\n";
        }
    }
    text += "\n  --help                  this text\n  --version               the program's version\n";
    text += "\n";
    for (const auto& p : command.notes) text += wrapped(p, 0, 0, kHelpWidth) + "\n";
    text += wrapped(std::string("Exit status: ") + command.exitStatus, 0, 0, kHelpWidth) + "\n";
    return text;
}

CommandManual commandManual(const CommandText& command) {
    CommandManual m;
    m.name = command.name;
    m.summary = command.summary;
    for (const auto& s : command.synopsis)
        m.synopsis.push_back(std::string("velmoria-live ") + command.name + " " + s);
    m.description = command.description;
    for (const auto& n : command.notes) m.description.push_back(n);
    for (const auto* row : optionsOf(command.bit)) {
        m.options.push_back({term(*row), row->help});
        if (row->argument()) {
            if (row->kind == OptionValue::Kind::words) m.words = row->values;
            continue;
        }
        if (std::find(m.optionNames.begin(), m.optionNames.end(), row->name) == m.optionNames.end())
            m.optionNames.push_back(row->name);
        if (row->takesValue()) m.values.push_back({row->name, row->kind, row->values});
    }
    m.optionNames.push_back("--help");
    m.optionNames.push_back("--version");
    m.exitStatus = command.exitStatus;
    return m;
}

}  // namespace velmoria::app
