#include "app/cli/manual_page.hpp"

#include <algorithm>

namespace velmoria::app {

namespace {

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
    if (!manual.commonOptions.empty()) {
        page += ".SS every command\n";
        entries(page, manual.commonOptions);
    }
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
