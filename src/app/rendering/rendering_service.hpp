#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/activity_input.hpp"
#include "app/input/payload_checks.hpp"
#include "app/rendering/presentation_memory.hpp"
#include "app/rendering/render_settings.hpp"
#include "app/rendering/selection_summary.hpp"
#include "platform/foundation/string_table.hpp"
#include "platform/json/writer.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/widget/presentation_layout.hpp"
#include "platform/widget/widget_runtime.hpp"

namespace velmoria::app {

// One image of a presentation.
struct RenderedFile {
    std::string name;  // "lock-screen.png"
    std::string bytes;
    // With a memory: the image as a data: URI in a JSON string, made once for the drawing.
    std::shared_ptr<const std::string> imageData{};
    bool reused = false;  // taken from the memory, not drawn
};

// A text as the layout resolved and drew it.
struct DrawnText {
    std::string text;
    std::string shown;
    double scale = 1;
    double fontSize = 0;
    std::string weight;
    std::string design;
    bool monospacedDigit = false;
    std::string color;  // "#RRGGBB", or "gradient"
    ui::Rect frame;
    std::string face;  // the file of the face it was drawn with
    // Offered a width: how much of it the text needed on one line at its own size; the room is what was
    // left (below 0: how far short it was).
    std::optional<double> offeredWidth;
    std::optional<double> room;
};

struct RenderWarning {
    // "truncated", "shrunk", "controlCharacters", "cutOff", "missingImage", "unknownSymbol", or a
    // payload check's kind
    std::string kind;
    std::string text;  // the text or image name it concerns
    std::string detail;
    // Where the concerned elements lie, in points in the presentation's coordinates, when the
    // texts cannot tell: the content a cut-off warning is about.
    std::optional<ui::Rect> frame = std::nullopt;
};

// The texts, accessibility labels and warnings of one presentation, or of one expanded region.
struct SectionReport {
    std::vector<DrawnText> texts;
    std::vector<std::string> accessibility;
    std::vector<RenderWarning> warnings;  // what the phone will do
    // Verdicts the evidence cannot decide: "nearLimit", a text whose room is within what the widths it was
    // measured with may be off by.
    std::vector<RenderWarning> notes;
};

// One drawn presentation.
struct PresentationEntry {
    widget::PresentationKind kind = widget::PresentationKind::lockScreen;
    ui::Size size;      // in points
    std::string image;  // the file name: "lock-screen.png"
    // The compact pill reports no section: its two halves do.
    std::optional<SectionReport> section;
};

struct ExpandedRegionReport {
    std::string position;           // "leading", "trailing", "center", "bottom"
    std::optional<ui::Rect> frame;  // none: the region drew nothing
    SectionReport section;
};

// Everything one request came to: the images in memory and what presentations.json tells.
struct PresentationSet {
    std::string name;
    std::vector<InputError> errors;  // the inputs failed: nothing was drawn
    std::string failure;             // drawing failed
    std::vector<RenderedFile> files;
    std::string presentationsJson;  // presentations.json
    std::size_t warnings = 0;
    std::size_t notes = 0;

    // Filled when the inputs decoded.
    std::string id;
    foundation::Date now;
    std::string device;
    int scale = 0;
    std::string locale;
    std::string timeZone;
    std::string layoutDirection;  // "ltr" or "rtl"
    bool phoneFonts = false;      // drawn with the phone's own fonts, not the stand-ins
    SelectionSummary selection;
    std::optional<PresentationEntry> lockScreen;  // none when the lock screen shows nothing
    std::optional<std::string> lockScreenURL, lockScreenTint, systemActionForeground;
    std::optional<std::string> dynamicIslandURL;
    // compact, compactLeading, compactTrailing, minimal, expanded, as drawn.
    std::vector<PresentationEntry> island;
    std::vector<ExpandedRegionReport> expandedRegions;
    PayloadReport payload;

    bool ok() const { return errors.empty() && failure.empty(); }
};

// What to draw: an activity's files, or texts given for them, at the settings' time and device.
struct RenderRequest {
    ActivitySource source;
    std::optional<ActivityTexts> texts;  // none: read the source's files
    RenderSettings settings;
    // Set, an image whose drawing is what the memory holds for its presentation is taken from it, and
    // what is drawn is kept there.
    std::shared_ptr<PresentationMemory> memory{};
};

// The one rendering path of the program: decodes, presents through the widget's runtime, lays out
// and draws every presentation, and reports what presentations.json tells. It writes nothing. The
// string tables load once; fonts and the asset catalog load on first use and stay for the process.
// render() may be called from several threads at once.
class RenderingService {
  public:
    RenderingService(const widget::ActivityHost& host, foundation::StringTable strings);

    // The service with the program's string tables; none, with `error` filled, when they cannot be read.
    static std::optional<RenderingService> open(const widget::ActivityHost& host, std::string& error);

    PresentationSet render(const RenderRequest& request) const;

    const foundation::StringTable& strings() const { return strings_; }

  private:
    const widget::ActivityHost* host_;
    foundation::StringTable strings_;
};

struct PresentationsJsonOptions {
    bool inlineImages = false;  // each entry also carries "imageData", its image as a data: URI
    std::function<void(json::Writer&)> leading;   // members written before the others
    std::function<void(json::Writer&)> trailing;  // members written after the others
};

// presentations.json for a set whose inputs decoded.
std::string presentationsJson(const PresentationSet& set, const PresentationsJsonOptions& options = {});

}  // namespace velmoria::app
