#include "app/rendering/presentation_warnings.hpp"

#include <cmath>

#include "app/cli/printable_text.hpp"

namespace velmoria::app {

namespace {

std::string presentationName(const std::string& image) {
    return image.substr(0, image.rfind('.'));
}

}  // namespace

std::vector<PresentationWarnings> presentationWarnings(const PresentationSet& set) {
    std::vector<PresentationWarnings> out;
    auto add = [&](std::string presentation, std::string region, const SectionReport& section) {
        if (!section.warnings.empty() || !section.notes.empty())
            out.push_back({std::move(presentation), std::move(region), section.warnings, section.notes, {}});
    };
    PresentationWarnings payload{"payload", "", {}, {}, {}};
    for (const auto& p : set.payload.warnings) payload.warnings.push_back({p.kind, "", p.detail});
    for (const auto& p : set.payload.lints) payload.lints.push_back({p.kind, "", p.detail});
    if (!payload.warnings.empty() || !payload.lints.empty()) out.push_back(std::move(payload));
    if (set.lockScreen && set.lockScreen->section)
        add(presentationName(set.lockScreen->image), "", *set.lockScreen->section);
    std::string expanded;
    for (const auto& entry : set.island) {
        if (entry.kind == widget::PresentationKind::expanded) expanded = presentationName(entry.image);
        if (entry.section) add(presentationName(entry.image), "", *entry.section);
    }
    for (const auto& region : set.expandedRegions)
        add(expanded.empty() ? "island-expanded" : expanded, region.position, region.section);
    return out;
}

void writePresentationWarnings(json::Writer& w, const std::vector<PresentationWarnings>& list) {
    for (auto member : {&PresentationWarnings::warnings, &PresentationWarnings::notes}) {
        w.key(member == &PresentationWarnings::warnings ? "warnings" : "notes").beginArray();
        for (const auto& group : list) {
            for (const auto& warning : group.*member) {
                w.beginObject().member("presentation", group.presentation);
                if (!group.region.empty()) w.member("region", group.region);
                w.member("kind", warning.kind).member("text", warning.text).member("detail", warning.detail);
                if (const auto& r = warning.frame) {
                    w.key("frame").beginArray();
                    for (double v : {r->origin.x, r->origin.y, r->size.width, r->size.height})
                        w.number(std::round(v * 100) / 100);
                    w.endArray();
                }
                w.endObject();
            }
        }
        w.endArray();
    }
}

std::string warningLine(const RenderWarning& warning) {
    std::string line = printable(warning.kind);
    if (!warning.text.empty()) line += " \"" + printable(warning.text) + "\"";
    if (!warning.detail.empty()) line += ": " + printable(warning.detail);
    return line;
}

}  // namespace velmoria::app
