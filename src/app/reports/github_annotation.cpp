#include "app/reports/github_annotation.hpp"

namespace velmoria::app {

namespace {

// Workflow commands end a message at a line break and a property at ',' or ':'.
std::string escaped(const std::string& text, bool property) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            case ':':
                out += property ? "%3A" : ":";
                break;
            case ',':
                out += property ? "%2C" : ",";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string githubAnnotation(const InputError& error, const char* level) {
    bool syntax = error.kind == "syntaxError";
    std::string out = std::string("::") + level + " file=" + escaped(error.file, true);
    if (error.line > 0) {
        out += ",line=" + std::to_string(error.line);
        if (error.column > 0) out += ",col=" + std::to_string(error.column);
    }
    out += ",title=" + escaped(syntax ? "syntax error" : error.kind, true) + "::";
    std::string message = error.path.empty() ? error.message : error.path + ": " + error.message;
    if (!error.note.empty()) message += " (" + error.note + ")";
    out += escaped(message, false);
    return out;
}

}  // namespace velmoria::app
