#include "app/reports/compare_report.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/cli/markup_text.hpp"

namespace velmoria::app {

namespace {

std::string warningText(const RenderWarning& w) {
    std::string out = w.kind;
    if (!w.text.empty()) out += " \"" + w.text + "\"";
    if (!w.detail.empty()) out += ": " + w.detail;
    return out;
}

std::string figure(const char* caption, const std::string& bytes, bool svg) {
    std::string out = "<figure><figcaption>" + std::string(caption) + "</figcaption>";
    if (bytes.empty()) {
        out += "<div class=\"none\">none</div>";
    } else {
        out += "<img alt=\"" + std::string(caption) + "\" src=\"" +
               dataURI(svg ? "image/svg+xml" : "image/png", bytes) + "\">";
    }
    return out + "</figure>";
}

std::string warningList(const std::vector<std::string>& warnings) {
    if (warnings.empty()) return "";
    std::string out = "<ul class=\"warnings\">";
    for (const auto& w : warnings) out += "<li>" + escapeMarkup(w) + "</li>";
    return out + "</ul>";
}

const char* kStyle =
    "body{font:14px/1.4 system-ui,sans-serif;margin:24px;background:#f4f4f6;color:#1c1c1e}"
    "h1{font-size:20px}h2{font-size:16px;margin:28px 0 8px}"
    "section{background:#fff;border-radius:10px;padding:12px 16px;margin:12px 0;box-shadow:0 1px 2px #0002}"
    ".differs{border-left:6px solid #d0021b}.same{border-left:6px solid #2e9d4f}"
    ".image{margin:12px 0;padding-top:8px;border-top:1px solid #e5e5ea}"
    ".row{display:flex;gap:16px;flex-wrap:wrap;align-items:flex-start}"
    "figure{margin:0}figcaption{font-size:12px;color:#636366;margin-bottom:4px}"
    "img{max-width:360px;background:repeating-conic-gradient(#ddd 0 25%,#fff 0 50%) 0 0/16px 16px;"
    "border:1px solid #c7c7cc}"
    ".none{width:120px;padding:24px 0;text-align:center;color:#8e8e93;border:1px dashed #c7c7cc}"
    ".bad{color:#d0021b;font-weight:600}.ok{color:#2e9d4f}"
    ".warnings{color:#8a5a00;margin:4px 0}table{border-collapse:collapse}td{padding:2px 12px 2px 0}";

}  // namespace

bool ComparedActivity::differs() const {
    return !failure.empty() || std::any_of(images.begin(), images.end(),
                                           [](const ComparedImage& i) { return !i.problem.empty(); });
}

std::vector<std::pair<std::string, std::vector<std::string>>> warningsByImage(const PresentationSet& set) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    auto add = [&](const std::string& image, const std::vector<RenderWarning>& warnings) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == image; });
        if (it == out.end()) it = out.insert(out.end(), {image, {}});
        for (const auto& w : warnings) it->second.push_back(warningText(w));
    };
    std::vector<RenderWarning> payload;
    for (const auto& p : set.payload.refusals) payload.push_back({p.kind, "", p.detail});
    for (const auto& p : set.payload.warnings) payload.push_back({p.kind, "", p.detail});
    add("", payload);
    // A section's warnings, then its notes (verdicts the evidence cannot decide), which name their kind.
    auto addSection = [&](const std::string& image, const SectionReport& section) {
        add(image, section.warnings);
        add(image, section.notes);
    };
    if (set.lockScreen && set.lockScreen->section)
        addSection(set.lockScreen->image, *set.lockScreen->section);
    std::string compact, expanded;
    for (const auto& entry : set.island) {
        if (entry.kind == widget::PresentationKind::compact) compact = entry.image;
        if (entry.kind == widget::PresentationKind::expanded) expanded = entry.image;
    }
    for (const auto& entry : set.island) {
        if (!entry.section) continue;
        addSection(entry.image, *entry.section);
        // The pill shows both halves, so their warnings are its warnings too.
        bool half = entry.kind == widget::PresentationKind::compactLeading ||
                    entry.kind == widget::PresentationKind::compactTrailing;
        if (half && !compact.empty()) addSection(compact, *entry.section);
    }
    if (!expanded.empty())
        for (const auto& region : set.expandedRegions) addSection(expanded, region.section);
    return out;
}

std::string htmlReport(const std::vector<ComparedActivity>& activities, const std::string& compareDir,
                       bool svg) {
    std::vector<const ComparedActivity*> order;
    for (const auto& a : activities) order.push_back(&a);
    std::stable_sort(order.begin(), order.end(), [](const ComparedActivity* a, const ComparedActivity* b) {
        return a->differs() > b->differs();
    });
    std::size_t differing = 0, images = 0, differingImages = 0;
    for (const auto* a : order) {
        differing += a->differs() ? 1 : 0;
        for (const auto& i : a->images) {
            ++images;
            differingImages += i.problem.empty() ? 0 : 1;
        }
    }
    std::string out = std::string(kHtmlReportMarker) + "\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    out += "<title>velmoria-live: compared with " + escapeMarkup(compareDir) + "</title>";
    out += "<style>" + std::string(kStyle) + "</style></head><body>";
    out += "<h1>Rendered against " + escapeMarkup(compareDir) + "</h1>";
    out += "<p id=\"program\">velmoria-live " VELMORIA_VERSION "</p>";
    out += "<p id=\"summary\"><span class=\"" + std::string(differing ? "bad" : "ok") + "\">" +
           std::to_string(differing) + " of " + std::to_string(activities.size()) +
           " activities differ</span>, " + std::to_string(differingImages) + " of " + std::to_string(images) +
           " images.</p>";
    for (const auto* a : order) {
        out += "<section class=\"" + std::string(a->differs() ? "differs" : "same") + "\"><h2>" +
               escapeMarkup(a->name) + "</h2>";
        if (!a->failure.empty()) out += "<p class=\"bad\">" + escapeMarkup(a->failure) + "</p>";
        out += warningList(a->warnings);
        std::vector<const ComparedImage*> imagesFirst;
        for (const auto& i : a->images) imagesFirst.push_back(&i);
        std::stable_sort(imagesFirst.begin(), imagesFirst.end(),
                         [](const ComparedImage* x, const ComparedImage* y) {
                             return !x->problem.empty() > !y->problem.empty();
                         });
        std::string same;
        for (const auto* i : imagesFirst) {
            if (i->problem.empty()) {
                same += "<tr><td>" + escapeMarkup(i->name) + "</td><td class=\"ok\">identical</td><td>" +
                        warningList(i->warnings) + "</td></tr>";
                continue;
            }
            out += "<div class=\"image\"><h3>" + escapeMarkup(i->name) + "</h3><p class=\"bad\">" +
                   escapeMarkup(i->problem) + "</p>" + warningList(i->warnings);
            out += "<div class=\"row\">" + figure("reference", i->reference, svg) +
                   figure("new", i->current, svg) + figure("diff", i->diff, false) + "</div></div>";
        }
        if (!same.empty()) out += "<table>" + same + "</table>";
        out += "</section>";
    }
    out += "</body></html>\n";
    return out;
}

std::vector<JUnitCase> junitCases(const std::vector<ComparedActivity>& activities) {
    std::vector<JUnitCase> cases;
    for (const auto& a : activities) {
        if (!a.failure.empty()) {
            cases.push_back({a.name, "render", a.failure, a.failure});
            continue;
        }
        for (const auto& i : a.images) {
            JUnitCase c{a.name, i.name, std::nullopt, ""};
            if (!i.problem.empty()) {
                c.failure = i.problem;
                for (const auto& d : a.settingsDiffer)
                    c.details += "drawn with other settings than the goldens: " + d + "\n";
                if (!i.diffImage.empty()) c.details += "diff image: " + i.diffImage + "\n";
                for (const auto& w : i.warnings) c.details += "warning: " + w + "\n";
            }
            cases.push_back(std::move(c));
        }
    }
    return cases;
}

std::optional<std::string> reportTargetProblem(const std::string& file, const std::string& marker) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path(file);
    fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (!fs::is_directory(parent, error)) return file + ": no folder " + parent.string();
    auto status = fs::symlink_status(path, error);
    if (!fs::exists(status)) return std::nullopt;
    if (fs::is_regular_file(status)) {
        std::ifstream in(path, std::ios::binary);
        std::string head(marker.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        if (in && head == marker) return std::nullopt;
    }
    return file + ": exists and was not written by velmoria-live; remove it or name another file";
}

}  // namespace velmoria::app
