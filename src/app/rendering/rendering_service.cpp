#include "app/rendering/rendering_service.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "app/cli/iso_time.hpp"
#include "app/cli/markup_text.hpp"
#include "app/input/command_support.hpp"
#include "app/rendering/batch_runner.hpp"
#include "app/rendering/worker_pool.hpp"
#include "platform/json/writer.hpp"
#include "platform/ui/accessibility.hpp"
#include "platform/ui/render/paint_tree.hpp"
#include "platform/ui/text/font_library.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria::app {

namespace {

using widget::PresentationKind;

const char* fileStem(PresentationKind kind) {
    switch (kind) {
        case PresentationKind::lockScreen:
            return "lock-screen";
        case PresentationKind::compact:
            return "island-compact";
        case PresentationKind::compactLeading:
            return "island-compact-leading";
        case PresentationKind::compactTrailing:
            return "island-compact-trailing";
        case PresentationKind::minimal:
            return "island-minimal";
        case PresentationKind::expanded:
            return "island-expanded";
    }
    return "presentation";
}

double rounded(double v) {
    return std::round(v * 100) / 100;
}

std::string styleText(const ui::ShapeStyle& style) {
    if (const ui::Color* c = style.color()) return c->hex();
    return "gradient";
}

bool contains(ui::Rect area, ui::Rect inner) {
    double x = inner.origin.x + inner.size.width / 2;
    double y = inner.origin.y + inner.size.height / 2;
    return x >= area.minX() && x <= area.maxX() && y >= area.minY() && y <= area.maxY();
}

std::string scaleText(double scale) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", scale);
    return buffer;
}

// The code point of one character in UTF-8.
unsigned codePoint(const std::string& c) {
    const auto byte = [&](std::size_t i) {
        return i < c.size() ? static_cast<unsigned char>(c[i]) & 0x3Fu : 0u;
    };
    const unsigned lead = c.empty() ? 0 : static_cast<unsigned char>(c[0]);
    if (lead < 0x80) return lead;
    if (lead < 0xE0) return ((lead & 0x1F) << 6) | byte(1);
    if (lead < 0xF0) return ((lead & 0x0F) << 12) | (byte(1) << 6) | byte(2);
    return ((lead & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
}

std::string pointsText(double points) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f pt", points);
    return buffer;
}

// Whether a text's room, spare or short, is within what its widths may be off by: the phone may decide
// the other way. Never where the widths are the phone's own.
bool nearItsLimit(const ui::TextRecord& t) {
    return t.room && t.widthError > 0 && std::fabs(*t.room) <= t.widthError * (*t.offeredWidth - *t.room);
}

// The note such a text gets in place of a verdict.
std::optional<RenderWarning> nearLimit(const ui::TextRecord& t) {
    if (!nearItsLimit(t)) return std::nullopt;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%.0f", t.widthError * 100);
    const std::string known = "; the phone's widths for the " + std::string(ui::toString(t.font.design)) +
                              (t.mostlyDigits ? " design's digits" : " design") + " are known to \xC2\xB1" +
                              percent + " %";
    if (*t.room >= 0) {
        const char* would = t.minimumScaleFactor < 1 ? "shrink" : !t.lineLimit ? "wrap" : "be cut";
        return RenderWarning{
            "nearLimit", t.text,
            "fits with " + pointsText(*t.room) + " to spare" + known + ": it may " + would + " there"};
    }
    std::string did = t.truncated ? "cut" : t.scale < 1 ? "shrunk to " + scaleText(t.scale) : "wrapped";
    return RenderWarning{"nearLimit", t.text,
                         pointsText(-*t.room) + " short, so " + did + known + ": it may fit there"};
}

// One warning for each place where content is cut off, however many elements it holds.
RenderWarning cutOffWarning(const widget::CutOffContent& c) {
    std::string text;
    for (std::size_t i = 0; i < c.texts.size() && i < 3; ++i) text += (i ? ", " : "") + c.texts[i];
    if (c.texts.size() > 3) text += ", \xE2\x80\xA6";
    const std::string place = "the " + c.edge + (c.edge.find("corner") == std::string::npos ? " edge" : "");
    const std::string at = "at " + place;
    std::string detail;
    if (c.elements == 1) {
        detail = c.whollyOutside ? "not shown at all: it lies " + pointsText(c.points) + " past " + place
                                 : "cut off by " + pointsText(c.points) + " " + at;
    } else {
        detail =
            std::to_string(c.elements) + " elements cut off " + at + ", by up to " + pointsText(c.points);
        if (c.whollyOutside) detail += "; " + std::to_string(c.whollyOutside) + " of them not shown at all";
    }
    if (!c.path.empty()) detail += " (" + c.path + ")";
    return {"cutOff", text, detail, c.bounds};
}

// Texts, accessibility and warnings of the part of a laid-out presentation inside `area` (none: all).
// Cut-off content that lies in none of `strays` is reported here too.
// `accessibility` is what accessibilityLabels found for the section's view.
SectionReport reportSection(const widget::PresentationLayout& layout, const std::optional<ui::Rect>& area,
                            std::vector<std::string> accessibility, bool withImageWarnings,
                            const std::vector<ui::Rect>* strays = nullptr) {
    SectionReport out;
    out.accessibility = std::move(accessibility);
    auto inside = [&](const ui::TextRecord& t) { return !area || contains(*area, t.frame); };
    for (const auto& t : layout.records.texts) {
        if (!inside(t)) continue;
        out.texts.push_back({t.text, t.shown, t.scale, t.font.size, std::string(ui::toString(t.font.weight)),
                             std::string(ui::toString(t.font.design)), t.font.monospacedDigits,
                             styleText(t.style), t.frame, t.face, t.offeredWidth, t.room});
        if (auto note = nearLimit(t)) out.notes.push_back(std::move(*note));
    }
    for (const auto& t : layout.records.cuts) {
        if (inside(t) && !nearItsLimit(t))
            out.warnings.push_back({"truncated", t.text, "shown as \"" + t.shown + "\""});
    }
    for (const auto& t : layout.records.controls) {
        if (inside(t)) {
            out.warnings.push_back({"controlCharacters", t.text,
                                    "control characters are not drawn; shown as \"" + t.shown + "\""});
        }
    }
    for (const auto& t : layout.records.shrinks) {
        if (inside(t) && !nearItsLimit(t)) {
            out.warnings.push_back({"shrunk", t.text,
                                    "drawn at " + scaleText(t.scale) + " of its size (smallest allowed " +
                                        scaleText(t.minimumScaleFactor) + ")"});
        }
    }
    for (const auto& t : layout.records.missingGlyphs) {
        if (!inside(t)) continue;
        std::string which;
        for (const std::string& c : t.missingCharacters) {
            const unsigned u = codePoint(c);
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", u);
            which += (which.empty() ? "" : ", ") + std::string(code) + " \"" + c + "\"";
        }
        out.warnings.push_back({"missingGlyph", t.text, "no font can draw " + which});
    }
    for (const auto& c : layout.cutOff) {
        bool mine = !area || contains(*area, c.frame);
        if (!mine && strays) {
            mine = std::none_of(strays->begin(), strays->end(),
                                [&](ui::Rect r) { return contains(r, c.frame); });
        }
        if (mine) out.warnings.push_back(cutOffWarning(c));
    }
    if (withImageWarnings) {
        for (const auto& m : layout.records.missingImages)
            out.warnings.push_back(
                {"missingImage", m.name, "no image of that name in the asset catalog (" + m.path + ")"});
        for (const auto& m : layout.records.unknownSymbols)
            out.warnings.push_back(
                {"unknownSymbol", m.name, "no system symbol of that name (" + m.path + ")"});
    }
    return out;
}

// The frame of the laid-out node drawn for `view`, if any.
std::optional<ui::Rect> frameOf(const ui::LayoutNode& node, const ui::View& view) {
    if (!view.isEmpty() && node.source.sameNode(view)) return node.frame;
    for (const auto& child : node.children) {
        if (auto found = frameOf(child, view)) return found;
    }
    return std::nullopt;
}

std::vector<std::string> accessibilityLabels(const ui::View& view, ui::Size viewSize,
                                             const ui::EnvironmentValues& env) {
    std::vector<std::string> labels;
    for (auto& element : ui::accessibilityElements(view, env, {.geometrySize = viewSize}))
        labels.push_back(std::move(element.label));
    return labels;
}

const char* positionName(widget::DynamicIslandExpandedRegionPosition p) {
    switch (p) {
        case widget::DynamicIslandExpandedRegionPosition::leading:
            return "leading";
        case widget::DynamicIslandExpandedRegionPosition::trailing:
            return "trailing";
        case widget::DynamicIslandExpandedRegionPosition::center:
            return "center";
        case widget::DynamicIslandExpandedRegionPosition::bottom:
            return "bottom";
    }
    return "region";
}

const char* islandKey(PresentationKind kind) {
    return widget::toString(kind);
}

void writeRect(json::Writer& w, const char* name, ui::Rect r) {
    w.key(name).beginArray();
    for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height}) w.number(rounded(v));
    w.endArray();
}

void writeWarnings(json::Writer& w, const std::vector<RenderWarning>& warnings,
                   const char* name = "warnings") {
    w.key(name).beginArray();
    for (const auto& warning : warnings) {
        w.beginObject()
            .member("kind", warning.kind)
            .member("text", warning.text)
            .member("detail", warning.detail);
        if (warning.frame) writeRect(w, "frame", *warning.frame);
        w.endObject();
    }
    w.endArray();
}

void writeSection(json::Writer& w, const SectionReport& section) {
    w.key("texts").beginArray();
    for (const auto& t : section.texts) {
        w.beginObject().member("text", t.text).member("shown", t.shown).key("scale").number(rounded(t.scale));
        w.key("font").beginObject().key("size").number(t.fontSize);
        w.member("weight", t.weight)
            .member("design", t.design)
            .member("monospacedDigit", t.monospacedDigit)
            .endObject();
        w.member("color", t.color);
        writeRect(w, "frame", t.frame);
        w.member("face", t.face);
        if (t.room) {
            w.key("room").beginObject().key("offered").number(rounded(*t.offeredWidth));
            if (*t.room >= 0) {
                w.key("spare").number(rounded(*t.room));
            } else {
                w.key("short").number(rounded(-*t.room));
                if (t.scale < 1) w.key("scaleNeeded").number(rounded(t.scale));
            }
            w.endObject();
        }
        w.endObject();
    }
    w.endArray();
    w.key("accessibility").beginArray();
    for (const auto& label : section.accessibility) w.string(label);
    w.endArray();
    writeWarnings(w, section.warnings);
    writeWarnings(w, section.notes, "notes");
}

// An image file as the JSON string of its data: URI. presentationsJson's writer leaves "/" alone.
std::string imageDataString(const std::string& name, const std::string& bytes) {
    const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    return quotedDataURI(png ? "image/png" : "image/svg+xml", bytes);
}

void beginEntry(json::Writer& w, const PresentationSet& set, const PresentationEntry& entry,
                bool inlineImage) {
    w.beginObject();
    w.key("size")
        .beginArray()
        .number(rounded(entry.size.width))
        .number(rounded(entry.size.height))
        .endArray();
    w.member("image", entry.image);
    if (!inlineImage) return;
    for (const auto& file : set.files) {
        if (file.name != entry.image) continue;
        w.key("imageData");
        if (file.imageData)
            w.raw(*file.imageData);
        else
            w.raw(imageDataString(file.name, file.bytes));
    }
}

void writeFindings(json::Writer& w, const char* name, const std::vector<PayloadFinding>& findings) {
    w.key(name).beginArray();
    for (const auto& f : findings) {
        w.beginObject().member("kind", f.kind).member("detail", f.detail);
        if (!f.file.empty()) w.member("file", f.file);
        if (!f.path.empty()) w.member("path", f.path);
        if (f.line > 0)
            w.member("line", static_cast<std::int64_t>(f.line))
                .member("column", static_cast<std::int64_t>(f.column));
        w.endObject();
    }
    w.endArray();
}

// The warnings or the notes of every section.
std::size_t countInSections(const PresentationSet& set, std::vector<RenderWarning> SectionReport::*list) {
    std::size_t n = 0;
    if (set.lockScreen && set.lockScreen->section) n += ((*set.lockScreen->section).*list).size();
    for (const auto& entry : set.island) {
        if (entry.section) n += ((*entry.section).*list).size();
    }
    for (const auto& region : set.expandedRegions) n += (region.section.*list).size();
    return n;
}

}  // namespace

std::string presentationsJson(const PresentationSet& set, const PresentationsJsonOptions& options) {
    json::Writer w;
    w.beginObject();
    if (options.leading) options.leading(w);
    w.key("activity").beginObject().member("id", set.id).member("now", formatTime(set.now)).endObject();
    w.member("device", set.device)
        .member("fonts", set.phoneFonts ? "phone" : "standIn")
        .member("scale", static_cast<std::int64_t>(set.scale))
        .member("locale", set.locale)
        .member("timeZone", set.timeZone)
        .member("layoutDirection", set.layoutDirection);
    w.key("selection").beginObject();
    writeNullableString(w, "main", set.selection.mainKey);
    w.member("others", set.selection.otherKeys).endObject();

    w.key("lockScreen");
    if (!set.lockScreen) {
        w.null();
    } else {
        beginEntry(w, set, *set.lockScreen, options.inlineImages);
        writeNullableString(w, "url", set.lockScreenURL);
        writeNullableString(w, "tint", set.lockScreenTint);
        writeNullableString(w, "systemActionForeground", set.systemActionForeground);
        writeSection(w, *set.lockScreen->section);
        w.endObject();
    }

    w.key("dynamicIsland").beginObject();
    writeNullableString(w, "url", set.dynamicIslandURL);
    for (const auto& entry : set.island) {
        w.key(islandKey(entry.kind));
        beginEntry(w, set, entry, options.inlineImages);
        if (entry.kind == PresentationKind::expanded) {
            for (const auto& region : set.expandedRegions) {
                w.key(region.position.c_str()).beginObject();
                if (region.frame) writeRect(w, "frame", *region.frame);
                writeSection(w, region.section);
                w.endObject();
            }
        } else if (entry.section) {
            writeSection(w, *entry.section);
        }
        w.endObject();
    }
    w.endObject();

    w.key("payload").beginObject().member("contentStateBytes",
                                          static_cast<std::int64_t>(set.payload.contentStateBytes));
    writeFindings(w, "refusals", set.payload.refusals);
    writeFindings(w, "warnings", set.payload.warnings);
    writeFindings(w, "lints", set.payload.lints);
    w.endObject();
    if (options.trailing) options.trailing(w);
    w.endObject();
    return w.take() + "\n";
}

RenderingService::RenderingService(const widget::ActivityHost& host, foundation::StringTable strings)
    : host_(&host), strings_(std::move(strings)) {}

std::optional<RenderingService> RenderingService::open(const widget::ActivityHost& host, std::string& error) {
    try {
        return RenderingService(host, foundation::StringTable::load(resourceDirectory() / "strings"));
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

namespace {

// The six presentations in the order they are drawn and reported.
constexpr PresentationKind kKinds[] = {PresentationKind::lockScreen,     PresentationKind::compact,
                                       PresentationKind::compactLeading, PresentationKind::compactTrailing,
                                       PresentationKind::minimal,        PresentationKind::expanded};
constexpr std::size_t kKindCount = sizeof kKinds / sizeof kKinds[0];
constexpr std::size_t kLock = 0;
constexpr std::size_t kExpanded = kKindCount - 1;

// The view of a slot that reports its own section; none for the lock screen, the expanded island
// (a section per region) and the compact pill (its two halves report).
const ui::View* slotView(const widget::DynamicIslandPresentation& island, PresentationKind kind) {
    switch (kind) {
        case PresentationKind::compactLeading:
            return &island.compactLeading;
        case PresentationKind::compactTrailing:
            return &island.compactTrailing;
        case PresentationKind::minimal:
            return &island.minimal;
        default:
            return nullptr;
    }
}

// One presentation laid out, drawn and encoded.
struct DrawnPresentation {
    std::optional<widget::PresentationLayout> layout;
    std::string bytes;
    std::shared_ptr<const PresentationMemory::Image> kept;  // with a memory: what the answer takes
    bool reused = false;
    std::string error;
    std::vector<std::vector<std::string>> accessibility;  // per section, in the order reported
};
using DrawnPresentations = std::array<DrawnPresentation, kKindCount>;

std::string fileName(PresentationKind kind, ImageFormat format) {
    return std::string(fileStem(kind)) + (format == ImageFormat::png ? ".png" : ".svg");
}

// The activity the request names, decoded; the inputs' errors in `out` when they fail.
std::optional<LoadedActivity> decode(const RenderRequest& request, PresentationSet& out) {
    LoadOutcome loaded =
        request.texts ? decodeActivity(request.source, *request.texts) : loadActivity(request.source);
    if (!loaded.activity) out.errors = std::move(loaded.errors);
    return std::move(loaded.activity);
}

// Fixes the request's instant on the activity's clock, so that every presentation sees the same one,
// and records what the activity selects then and what the phone would say of its payload.
foundation::Date resolveAndSelect(LoadedActivity& activity, const RenderSettings& settings,
                                  PresentationSet& out) {
    const foundation::Date now = clockFor(settings.now, activity).now();
    activity.platform.clock = foundation::Clock::fixed(now);
    VelmoriaActivitySnapshot resolved;
    {
        foundation::PlatformScope scope(activity.platform);
        resolved = resolveSnapshot(activity.state, activity.id, activity.attributes);
    }
    out.payload = checkPayload(activity, now, resolved);
    out.selection = summarize(std::move(resolved), now);
    out.id = activity.id;
    out.now = now;
    return now;
}

// The environment the presentations are laid out in, recorded in `out` as presentations.json tells it.
ui::EnvironmentValues environmentFor(const RenderSettings& settings, foundation::Date now,
                                     const foundation::StringTable& strings, PresentationSet& out) {
    ui::EnvironmentValues env =
        ui::EnvironmentValues::device(settings.locale, settings.timeZone, now, &strings);
    if (settings.layoutDirection) env.layoutDirection = *settings.layoutDirection;
    out.device = settings.device->name;
    out.scale = settings.scale;
    out.locale = settings.locale.identifier;
    out.timeZone = settings.timeZone.identifier;
    out.layoutDirection = env.layoutDirection == ui::LayoutDirection::rightToLeft ? "rtl" : "ltr";
    const auto& fonts = ui::FontLibrary::shared();
    out.phoneFonts = fonts.library && fonts.library->profile() == nullptr;
    return env;
}

// Lays out, draws and encodes the six presentations side by side, and reads their accessibility labels.
// `longStrip`: the selection holds a strip long enough for its layout to be what takes long.
DrawnPresentations layOutAndDraw(const widget::Presentation& presentation, const RenderSettings& settings,
                                 const ui::EnvironmentValues& env, bool longStrip,
                                 PresentationMemory* memory) {
    const auto& island = presentation.dynamicIsland;
    // The accessibility labels of a presentation's sections, read from its views and its layout's sizes.
    auto readAccessibility = [&](std::size_t i, DrawnPresentation& d) {
        const widget::PresentationLayout& layout = *d.layout;
        if (kKinds[i] == PresentationKind::lockScreen) {
            d.accessibility.push_back(accessibilityLabels(presentation.lockScreen->view, layout.size, env));
        } else if (kKinds[i] == PresentationKind::expanded) {
            for (const auto& region : island.expanded) {
                const auto area = frameOf(layout.root, region.content);
                d.accessibility.push_back(
                    accessibilityLabels(region.content, area ? area->size : ui::Size{}, env));
            }
        } else if (const ui::View* view = slotView(island, kKinds[i])) {
            d.accessibility.push_back(accessibilityLabels(*view, layout.size, env));
        }
    };
    DrawnPresentations drawn;
    // With a long strip (long as the layout counts it: from the length at which it keeps a strip's cells
    // only as stand-ins) the two big layouts are what takes long: each measures its strip a part at a
    // time on the pool's threads that are free, when any are (in a batch whose workers are all busy, none
    // is): 1,000 items 83 instead of 116 ms.
    ui::LayoutContext context = ui::LayoutContext::standard();
    // The bands of the two big images are drawn on the pool's free threads while the thread that drew
    // them encodes them in turn.
    ui::JobRunner bands;
    if (settings.presentationThreads > 2) {
        bands = [](std::size_t count, const std::function<void(std::size_t)>& job) {
            if (!WorkerPool::shared().hasRoom()) return false;
            runBatch(count, static_cast<unsigned>(count), job, [](std::size_t) {});
            return true;
        };
    }
    if (longStrip && settings.presentationThreads > 2) {
        const unsigned threads = settings.presentationThreads / 2;
        context.runJobs = [threads](std::size_t count, const std::function<void(std::size_t)>& job) {
            if (!WorkerPool::shared().hasRoom()) return false;
            runBatch(count, threads, job, [](std::size_t) {});
            return true;
        };
    }
    auto layOut = [&](std::size_t i) {
        drawn[i].layout = widget::layoutPresentation(presentation, kKinds[i], *settings.device, env, context);
    };
    const bool png = settings.format == ImageFormat::png;
    // What else the bytes depend on: the encoding, and the fonts the glyph runs' files were loaded as.
    std::string drawnWith = png ? "png" : settings.reuseMemory ? "svg" : "svg, embedded as stored";
    if (const auto& fonts = ui::FontLibrary::shared(); fonts.library)
        drawnWith += " fonts " + std::to_string(fonts.library->id());
    auto paint = [&](std::size_t i) {
        DrawnPresentation& d = drawn[i];
        if (!d.layout) return;
        const ui::LayoutNode& root = d.layout->root;
        ui::DisplayList drawing = ui::drawingOf(root);
        ui::RenderOptions options;
        options.scale = png ? settings.scale : 1;
        options.reuseMemory = settings.reuseMemory;
        std::optional<ui::DrawingKey> key;
        std::shared_ptr<const PresentationMemory::Image> last;
        std::shared_ptr<ui::DeflatedBlocks> blocks;
        std::shared_ptr<ui::DrawnBands> drawnBands;
        if (memory) {
            key.emplace(drawing, root.frame.size, options, drawnWith);
            last = memory->last(kKinds[i]);
            if (last && last->key == *key) {
                d.kept = std::move(last);
                d.reused = true;
                return;
            }
        }
        const bool big = i == kLock || i == kExpanded;
        if (png) {
            options.runJobs = big ? bands : ui::JobRunner{};
            if (memory && big) {
                // Most of a big image's rows are what they were: a countdown changes a few.
                blocks = std::make_shared<ui::DeflatedBlocks>();
                drawnBands = std::make_shared<ui::DrawnBands>();
                options.previousBlocks = last ? last->blocks.get() : nullptr;
                options.keptBlocks = blocks.get();
                options.previousBands = last ? last->bands.get() : nullptr;
                options.keptBands = drawnBands.get();
            }
            auto image = ui::renderPng(drawing, root.frame.size, options);
            d.error = std::move(image.error);
            d.bytes = std::move(image.bytes);
        } else {
            auto image = ui::renderSvg(drawing, root.frame.size, settings.reuseMemory);
            d.error = std::move(image.error);
            d.bytes = std::move(image.svg);
        }
        if (memory && d.error.empty()) {
            std::string data = imageDataString(fileName(kKinds[i], settings.format), d.bytes);
            d.kept = std::make_shared<const PresentationMemory::Image>(
                PresentationMemory::Image{std::move(*key), std::move(d.bytes), std::move(data),
                                          std::move(blocks), std::move(drawnBands)});
            memory->keep(kKinds[i], d.kept);
        }
    };
    auto read = [&](std::size_t i) {
        if (drawn[i].layout) readAccessibility(i, drawn[i]);
    };
    // When the drawing memory is given back after each image, the two big ones (lock screen, expanded) are
    // drawn one after the other on one thread, so only one is held at a time (with both side by side the
    // one-shot peak grew by 0.6 to 1.7 MB); the small ones fit beside them.
    // Their layouts still run side by side, as a long strip makes both long: whichever finishes last
    // draws both. Their labels are read by jobs of their own once their layouts are done, beside the
    // drawing.
    const bool bigOnOneThread =
        settings.format == ImageFormat::png && !settings.reuseMemory && settings.presentationThreads > 1;
    // With a long strip the two layouts are what takes long and the rasters are small beside them: each
    // big one is then drawn as soon as it is laid out, and the two may be held at once (1,000 items:
    // 75 instead of 86 ms, 31.5 to 32.1 MB).
    std::mutex progress;
    std::condition_variable progressed;
    bool laidOut[kKindCount] = {};
    std::size_t bigLaidOut = 0;
    // Marks the layout of presentation i as done, even when it failed, so that no reader waits for it;
    // says whether this was the last of the two big ones.
    auto finishLayout = [&](std::size_t i) {
        std::lock_guard<std::mutex> guard(progress);
        laidOut[i] = true;
        progressed.notify_all();
        return (i == kLock || i == kExpanded) && ++bigLaidOut == 2;
    };
    // A big image's assets are decoded on a free thread as soon as its layout is done, while the other
    // layout finishes and its bands are set out: the lock screen's art was 2 ms on the path of every band.
    auto decodeAhead = [&](std::size_t i) {
        if (!drawn[i].layout) return;
        std::vector<ui::ImageToDecode> images = ui::imagesToDecode(drawn[i].layout->root, settings.scale);
        if (images.empty() || !WorkerPool::shared().hasRoom()) return;
        WorkerPool::shared().submit([images = std::move(images)] {
            try {
                for (const ui::ImageToDecode& image : images) image.asset->pixels(image.variant);
            } catch (...) {
                // Whoever draws the image decodes it again, and meets the failure there.
            }
        });
    };
    auto layOutBig = [&](std::size_t i) {
        try {
            layOut(i);
        } catch (...) {
            finishLayout(i);
            throw;
        }
        decodeAhead(i);
        const bool last = finishLayout(i);
        if (longStrip) {
            paint(i);
            return;
        }
        if (!last) return;
        paint(kLock);
        paint(kExpanded);
    };
    auto readWhenLaidOut = [&](std::size_t i) {
        {
            std::unique_lock<std::mutex> wait(progress);
            progressed.wait(wait, [&] { return laidOut[i]; });
        }
        read(i);
    };
    // The jobs in the order they are taken: a job that waits for a layout comes after the job that makes
    // it, which is then already running. Five threads, as before: each thread more adds to the peak.
    const std::size_t bigJobs[] = {kLock, kExpanded, 1, 2, 3, 4};
    if (bigOnOneThread) {
        runBatch(
            kKindCount + 2, std::min<unsigned>(settings.presentationThreads, kKindCount - 1),
            [&](std::size_t job) {
                if (job >= kKindCount) {
                    readWhenLaidOut(job == kKindCount ? kLock : kExpanded);
                    return;
                }
                const std::size_t i = bigJobs[job];
                if (i == kLock || i == kExpanded) {
                    layOutBig(i);
                    return;
                }
                layOut(i);
                paint(i);
                read(i);
            },
            [](std::size_t) {});
    } else {
        runBatch(
            kKindCount, settings.presentationThreads,
            [&](std::size_t i) {
                layOut(i);
                paint(i);
                read(i);
            },
            [](std::size_t) {});
    }
    return drawn;
}

// Moves the encoded images into `out`; false, with the failure recorded, when one could not be drawn.
bool collectImages(DrawnPresentations& drawn, ImageFormat format, PresentationSet& out) {
    for (std::size_t i = 0; i < kKindCount; ++i) {
        if (!drawn[i].layout) continue;
        std::string name = fileName(kKinds[i], format);
        if (!drawn[i].error.empty()) {
            out.failure = name + ": " + drawn[i].error;
            return false;
        }
        RenderedFile file{name, std::move(drawn[i].bytes), nullptr, drawn[i].reused};
        if (const auto& kept = drawn[i].kept) {
            file.bytes = kept->bytes;
            file.imageData = std::shared_ptr<const std::string>(kept, &kept->imageData);
        }
        out.files.push_back(std::move(file));
    }
    return true;
}

// What presentations.json tells of each drawn presentation: texts, labels, warnings, tints and links.
void report(const widget::Presentation& presentation, DrawnPresentations& drawn, ImageFormat format,
            PresentationSet& out) {
    auto entryFor = [&](std::size_t i) {
        return PresentationEntry{kKinds[i], drawn[i].layout->size, fileName(kKinds[i], format), std::nullopt};
    };
    if (drawn[kLock].layout && presentation.lockScreen) {
        const auto& lock = *presentation.lockScreen;
        const auto& layout = *drawn[kLock].layout;
        out.lockScreen = entryFor(kLock);
        out.lockScreen->section =
            reportSection(layout, std::nullopt, std::move(drawn[kLock].accessibility.at(0)), true);
        if (lock.url) out.lockScreenURL = lock.url->absoluteString();
        if (lock.backgroundTint) out.lockScreenTint = lock.backgroundTint->hex();
        if (lock.systemActionForegroundColor)
            out.systemActionForeground = lock.systemActionForegroundColor->hex();
    }

    const auto& island = presentation.dynamicIsland;
    if (island.url) out.dynamicIslandURL = island.url->absoluteString();
    for (std::size_t i = 1; i < kKindCount; ++i) {
        if (!drawn[i].layout) continue;
        const auto& layout = *drawn[i].layout;
        PresentationEntry entry = entryFor(i);
        if (kKinds[i] == PresentationKind::expanded) {
            bool first = true;
            std::vector<ui::Rect> areas;
            for (const auto& region : island.expanded) {
                if (auto area = frameOf(layout.root, region.content)) areas.push_back(*area);
            }
            for (std::size_t r = 0; r < island.expanded.size(); ++r) {
                const auto& region = island.expanded[r];
                auto area = frameOf(layout.root, region.content);
                // A region that drew nothing reports nothing.
                auto section = reportSection(
                    layout, area ? area : std::optional<ui::Rect>(ui::Rect{{-1e9, -1e9}, {0, 0}}),
                    std::move(drawn[i].accessibility.at(r)), first, first ? &areas : nullptr);
                out.expandedRegions.push_back({positionName(region.position), area, std::move(section)});
                first = false;
            }
        } else if (slotView(island, kKinds[i]) != nullptr) {
            entry.section =
                reportSection(layout, std::nullopt, std::move(drawn[i].accessibility.at(0)), true);
        }
        out.island.push_back(std::move(entry));
    }
    out.warnings = out.payload.warnings.size() + countInSections(out, &SectionReport::warnings);
    out.notes = countInSections(out, &SectionReport::notes);
    out.presentationsJson = presentationsJson(out);
}

}  // namespace

PresentationSet RenderingService::render(const RenderRequest& request) const {
    const RenderSettings& settings = request.settings;
    PresentationSet out;
    out.name = request.source.name;

    std::optional<LoadedActivity> activity = decode(request, out);
    if (!activity) return out;

    const foundation::Date now = resolveAndSelect(*activity, settings, out);

    auto presented =
        host_->present(widget::ActivityRequest{activity->attributesJson, activity->stateJson, activity->id},
                       activity->platform);
    if (!presented.ok()) {
        out.failure = presented.error().describe();
        return out;
    }
    const widget::Presentation& presentation = presented.value();
    const ui::EnvironmentValues env = environmentFor(settings, now, strings_, out);

    constexpr std::size_t kLongStrip = 16;
    DrawnPresentations drawn = layOutAndDraw(
        presentation, settings, env, out.selection.otherKeys.size() > kLongStrip, request.memory.get());

    if (!collectImages(drawn, settings.format, out)) return out;
    report(presentation, drawn, settings.format, out);
    return out;
}

}  // namespace velmoria::app
