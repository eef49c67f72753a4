#include "app/cli/manual_page.hpp"

#include <algorithm>
#include <regex>
#include <sstream>

namespace velmoria::app {

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string trimmed(const std::string& text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::size_t indentOf(const std::string& line) {
    auto first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

// The term of a list line: up to two spaces, or, where the text follows after one, the option and its
// value ("--bundle-info FILE the extension's ...").
ManualEntry entryOf(const std::string& line) {
    std::string body = line.substr(indentOf(line));
    if (auto gap = body.find("  "); gap != std::string::npos)
        return {body.substr(0, gap), trimmed(body.substr(gap))};
    static const std::regex option(R"(^(--?[A-Za-z][A-Za-z0-9-]*( [A-Z][A-Z_]*(\.[a-z]+)?)?) (.*)$)");
    std::smatch m;
    if (std::regex_match(body, m, option)) return {m[1].str(), m[4].str()};
    return {body, {}};
}

OptionValue::Kind kindOfMetavariable(const std::string& metavariable) {
    if (metavariable.rfind("FILE", 0) == 0) return OptionValue::Kind::file;
    if (metavariable == "DIR" || metavariable == "ACTIVITY_DIR") return OptionValue::Kind::folder;
    if (metavariable == "TZ") return OptionValue::Kind::timeZone;
    return OptionValue::Kind::free;
}

// roff: the backslash as \e, every hyphen as \- (options stay copyable), a leading dot or quote guarded.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    std::string guarded;
    bool lineStart = true;
    for (char c : out) {
        if (lineStart && (c == '.' || c == '\'')) guarded += "\\&";
        guarded += c;
        lineStart = c == '\n';
    }
    return guarded;
}

void paragraph(std::string& page, const std::string& text) {
    page += ".PP\n" + roff(text) + "\n";
}

void entries(std::string& page, const std::vector<ManualEntry>& list) {
    for (const auto& e : list) page += ".TP\n.B " + roff(e.term) + "\n" + roff(e.text) + "\n";
}

std::string quoted(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

}  // namespace

CommandManual readHelpText(std::string name, std::string summary, const std::string& help) {
    CommandManual command;
    command.name = std::move(name);
    command.summary = std::move(summary);
    std::vector<std::string> lines = linesOf(help);
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("usage: ", 0) == 0)
            command.synopsis.push_back(trimmed(line.substr(7)));
        else if (!command.synopsis.empty() && indentOf(line) > 0 && !trimmed(line).empty())
            command.synopsis.push_back(trimmed(line));
        else
            break;
    }
    // Blocks between blank lines: an indented one is a list of terms, any other a paragraph.
    while (i < lines.size()) {
        if (trimmed(lines[i]).empty()) {
            ++i;
            continue;
        }
        std::vector<std::string> block;
        while (i < lines.size() && !trimmed(lines[i]).empty()) block.push_back(lines[i++]);
        if (indentOf(block.front()) > 0) {
            std::size_t base = indentOf(block.front());
            for (const auto& line : block) {
                if (indentOf(line) <= base)
                    command.options.push_back(entryOf(line));
                else
                    command.options.back().text +=
                        (command.options.back().text.empty() ? "" : " ") + trimmed(line);
            }
            continue;
        }
        std::string text;
        for (const auto& line : block) text += (text.empty() ? "" : "\n") + line;
        if (auto exit = text.find("Exit status:"); exit != std::string::npos) {
            command.exitStatus = text.substr(exit + 13);
            text = trimmed(text.substr(0, exit));
            while (!text.empty() && text.back() == '\n') text.pop_back();
        }
        if (!text.empty()) command.description.push_back(text);
    }
    std::replace(command.exitStatus.begin(), command.exitStatus.end(), '\n', ' ');

    static const std::regex optionName(R"(--[a-z][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), optionName); it != std::sregex_iterator();
         ++it) {
        if (std::find(command.optionNames.begin(), command.optionNames.end(), it->str()) ==
            command.optionNames.end())
            command.optionNames.push_back(it->str());
    }
    // An option written with a metavariable takes a value: "--out DIR", "--junit FILE.xml".
    static const std::regex valued(R"((--[a-z][a-z0-9-]*)[ =]([A-Z][A-Z_]*))");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), valued); it != std::sregex_iterator();
         ++it) {
        std::string option = (*it)[1].str();
        auto known = std::find_if(command.values.begin(), command.values.end(),
                                  [&](const OptionValue& v) { return v.option == option; });
        if (known == command.values.end())
            command.values.push_back({option, kindOfMetavariable((*it)[2].str()), {}});
    }
    // Fixed words after the command in its usage line: "velmoria-live schema a|b|c".
    static const std::regex fixedWords(R"(^velmoria-live [a-z]+ ([a-z-]+(\|[a-z-]+)+))");
    std::smatch m;
    if (!command.synopsis.empty() && std::regex_search(command.synopsis.front(), m, fixedWords)) {
        std::string words = m[1].str();
        std::size_t start = 0;
        for (std::size_t bar; (bar = words.find('|', start)) != std::string::npos; start = bar + 1)
            command.words.push_back(words.substr(start, bar - start));
        command.words.push_back(words.substr(start));
    }
    return command;
}

std::string manualPage(const Manual& manual) {
    std::string page = ".TH VELMORIA\\-LIVE 1 \"\" \"velmoria\\-live " + roff(manual.version) +
                       "\" \"User Commands\"\n.SH NAME\nvelmoria\\-live \\- " + roff(manual.summary) + "\n";
    // Options and paths read better unhyphenated and ragged.
    page += ".nh\n.ad l\n.SH SYNOPSIS\n";
    for (const auto& command : manual.commands) {
        for (const auto& line : command.synopsis) page += roff(line) + "\n.br\n";
    }
    page += ".SH DESCRIPTION\n";
    for (const auto& p : manual.description) paragraph(page, p);
    for (const auto& command : manual.commands) {
        page += ".SS " + roff(command.name) + "\n";
        std::string summary = command.summary;
        if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z')
            summary[0] = char(summary[0] - 'a' + 'A');
        paragraph(page, summary + ".");
        for (const auto& p : command.description) paragraph(page, p);
    }
    page += ".SH OPTIONS\n";
    for (const auto& command : manual.commands) {
        if (command.options.empty()) continue;
        page += ".SS " + roff(command.name) + "\n";
        entries(page, command.options);
    }
    page += ".SH EXIT STATUS\n";
    entries(page, manual.exitStatus);
    for (const auto& command : manual.commands) {
        if (!command.exitStatus.empty())
            page += ".TP\n.B " + roff(command.name) + "\n" + roff(command.exitStatus) + "\n";
    }
    page += ".SH ENVIRONMENT\n";
    entries(page, manual.environment);
    page += ".SH FILES\n";
    entries(page, manual.files);
    page += ".SH EXAMPLES\n";
    for (const auto& e : manual.examples) {
        paragraph(page, e.term);
        page += ".PP\n.RS\n.nf\n" + roff(e.text) + "\n.fi\n.RE\n";
    }
    page += ".SH SEE ALSO\n";
    for (const auto& s : manual.seeAlso) page += roff(s) + "\n.br\n";
    return page;
}

std::string bashCompletion(const Manual& manual) {
    std::vector<std::string> names;
    for (const auto& command : manual.commands) names.push_back(command.name);
    std::string arms, valueArms;
    for (const auto& command : manual.commands) {
        arms += "        " + command.name + ") options=\"" + quoted(command.optionNames) + "\"; words=\"" +
                quoted(command.words) + "\" ;;\n";
        for (const auto& v : command.values) {
            valueArms += "        \"" + command.name + " " + v.option + "\") ";
            switch (v.kind) {
                case OptionValue::Kind::words:
                    valueArms += "COMPREPLY=($(compgen -W \"" + quoted(v.words) + "\" -- \"$cur\")) ;;\n";
                    break;
                case OptionValue::Kind::file:
                    valueArms +=
                        "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n";
                    break;
                case OptionValue::Kind::folder:
                    valueArms +=
                        "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\")) ;;\n";
                    break;
                case OptionValue::Kind::timeZone:
                    valueArms += "COMPREPLY=($(compgen -W \"$(_velmoria_live_zones)\" -- \"$cur\")) ;;\n";
                    break;
                case OptionValue::Kind::free:
                    valueArms += "COMPREPLY=() ;;\n";
                    break;
            }
        }
    }
    return "# bash completion for velmoria-live " + manual.version +
           ", written by the program from its own options\n"
           "_velmoria_live_zones() {\n"
           "    (cd /usr/share/zoneinfo 2>/dev/null && find [A-Z]* -type f 2>/dev/null)\n"
           "}\n"
           "_velmoria_live() {\n"
           "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
           "    # --option=value: bash splits at the '='.\n"
           "    if [ \"$cur\" = \"=\" ]; then cur=\"\"; elif [ \"$prev\" = \"=\" ] && [ \"$COMP_CWORD\" -gt "
           "2 ]; then\n"
           "        prev=\"${COMP_WORDS[COMP_CWORD-2]}\"\n"
           "    fi\n"
           "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
           "        COMPREPLY=($(compgen -W \"" +
           quoted(names) +
           " --help --version\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    local options=\"\" words=\"\"\n"
           "    case \"${COMP_WORDS[1]}\" in\n" +
           arms +
           "    esac\n"
           "    if [[ \"$prev\" == --* ]]; then\n"
           "        case \"${COMP_WORDS[1]} $prev\" in\n" +
           valueArms +
           "        *) prev=\"\" ;;\n"
           "        esac\n"
           "        [ -n \"$prev\" ] && return\n"
           "    fi\n"
           "    if [[ \"$cur\" == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "    elif [ -n \"$words\" ] && [ \"$COMP_CWORD\" -eq 2 ]; then\n"
           "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "    else\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        COMPREPLY=($(compgen -d -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -F _velmoria_live velmoria-live\n";
}

}  // namespace velmoria::app
