#pragma once

#include <string>
#include <vector>

#include "app/rendering/rendering_service.hpp"
#include "platform/json/writer.hpp"

namespace velmoria::app {

// The warnings and notes of one presentation ("lock-screen", "island-expanded", ...; "payload" for the
// payload's own checks, whose lints come here too), in the order presentations.json lists them; `region`
// names an expanded region.
struct PresentationWarnings {
    std::string presentation;
    std::string region;
    std::vector<RenderWarning> warnings;  // what the phone will do
    std::vector<RenderWarning> notes;     // what the evidence cannot decide
    std::vector<RenderWarning> lints;     // what the phone passes over
};

// Every warning, note and lint of a presentation set, once each, grouped by the presentation it concerns;
// a presentation with none is left out.
std::vector<PresentationWarnings> presentationWarnings(const PresentationSet& set);

// "warnings" and "notes": one object per warning or note, whole as presentations.json gives it, with its
// presentation (and region) beside it.
void writePresentationWarnings(json::Writer& w, const std::vector<PresentationWarnings>& list);

// One line for people: KIND "TEXT": DETAIL, escaped for a terminal.
std::string warningLine(const RenderWarning& warning);

}  // namespace velmoria::app
