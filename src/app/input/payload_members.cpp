#include "app/input/payload_members.hpp"

#include "app/input/push_payload.hpp"
#include "model/activity_attributes.hpp"
#include "platform/json/source_location.hpp"
#include "resolution/activity_companions.hpp"

namespace velmoria::app {

namespace {

std::string lastName(const std::string& path) {
    auto dot = path.find_last_of('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

std::string parentOf(const std::string& path) {
    auto dot = path.find_last_of('.');
    return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

}  // namespace

std::vector<json::UnknownMember> unknownMembers(std::string_view text, InputDocument document) {
    auto parsed = json::Document::parse(text);
    if (!parsed.ok()) return {};
    const json::Value root = parsed.value().root();
    switch (document) {
        case InputDocument::attributes:
            return json::unknownMembers<VelmoriaActivityAttributes>(root);
        case InputDocument::state:
            return json::unknownMembers<VelmoriaActivitySnapshot>(root);
        case InputDocument::push:
            return unknownPushMembers(root);
        case InputDocument::companions:
            return json::unknownMembers<VelmoriaActivityCompanions::Record>(root);
        case InputDocument::other:
            break;
    }
    return {};
}

std::optional<std::string> nearMiss(std::string_view name, const std::vector<std::string>& candidates) {
    // Two edits make another word of a short name ("id", "kind"): there one must do.
    const std::size_t limit = name.size() <= 4 ? 1 : 2;
    std::optional<std::string> best;
    std::size_t bestDistance = limit + 1;
    for (const auto& candidate : candidates) {
        std::size_t d = json::editDistance(name, candidate, limit);
        if (d > 0 && d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

std::string nearMissNote(std::string_view text, InputDocument document, const std::string& missingPath) {
    const std::string parent = parentOf(missingPath);
    std::vector<std::string> names;
    for (const auto& unknown : unknownMembers(text, document)) {
        if (parentOf(unknown.path) == parent) names.push_back(lastName(unknown.path));
    }
    auto near = nearMiss(lastName(missingPath), names);
    if (!near) return "";
    const json::SourceLocation at = json::locate(text, parent.empty() ? *near : parent + "." + *near);
    return "the object has \"" + *near + "\" at line " + std::to_string(at.line) + ", misspelt?";
}

}  // namespace velmoria::app
