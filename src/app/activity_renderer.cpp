#include "app/activity_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "app/batch_runner.hpp"
#include "app/command_support.hpp"
#include "app/iso_time.hpp"
#include "app/payload_checks.hpp"
#include "app/selection_summary.hpp"
#include "app/staged_folder.hpp"
#include "platform/json/writer.hpp"
#include "platform/ui/accessibility.hpp"
#include "platform/widget/presentation_layout.hpp"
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

void writeRect(json::Writer& w, const char* name, ui::Rect r) {
    w.key(name).beginArray();
    for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height}) w.number(rounded(v));
    w.endArray();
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

struct Warning {
    std::string kind;
    std::string text;
    std::string detail;
};

void writeWarnings(json::Writer& w, const std::vector<Warning>& warnings) {
    w.key("warnings").beginArray();
    for (const auto& warning : warnings) {
        w.beginObject()
            .member("kind", warning.kind)
            .member("text", warning.text)
            .member("detail", warning.detail);
        w.endObject();
    }
    w.endArray();
}

std::string scaleText(double scale) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", scale);
    return buffer;
}

// The part of a presentation that one entry of presentations.json reports.
struct Section {
    std::optional<ui::Rect> area;  // none: the whole presentation
    ui::View view;
    ui::Size viewSize;
};

// Texts, accessibility and warnings of one section of a laid-out presentation.
std::size_t writeSection(json::Writer& w, const widget::PresentationLayout& layout, const Section& section,
                         const ui::EnvironmentValues& env, bool withImageWarnings) {
    auto inside = [&](const ui::TextRecord& t) { return !section.area || contains(*section.area, t.frame); };
    w.key("texts").beginArray();
    for (const auto& t : layout.records.texts) {
        if (!inside(t)) continue;
        w.beginObject().member("text", t.text).member("shown", t.shown).key("scale").number(rounded(t.scale));
        w.key("font").beginObject().key("size").number(t.font.size);
        w.member("weight", std::string(ui::toString(t.font.weight)))
            .member("design", std::string(ui::toString(t.font.design)))
            .member("monospacedDigit", t.font.monospacedDigits)
            .endObject();
        w.member("color", styleText(t.style));
        writeRect(w, "frame", t.frame);
        w.endObject();
    }
    w.endArray();

    w.key("accessibility").beginArray();
    for (const auto& element :
         ui::accessibilityElements(section.view, env, {.geometrySize = section.viewSize}))
        w.string(element.label);
    w.endArray();

    std::vector<Warning> warnings;
    for (const auto& t : layout.records.cuts) {
        if (inside(t)) warnings.push_back({"truncated", t.text, "shown as \"" + t.shown + "\""});
    }
    for (const auto& t : layout.records.shrinks) {
        if (inside(t)) {
            warnings.push_back({"shrunk", t.text,
                                "drawn at " + scaleText(t.scale) + " of its size (smallest allowed " +
                                    scaleText(t.minimumScaleFactor) + ")"});
        }
    }
    if (withImageWarnings) {
        for (const auto& m : layout.records.missingImages)
            warnings.push_back(
                {"missingImage", m.name, "no image of that name in the asset catalog (" + m.path + ")"});
        for (const auto& m : layout.records.unknownSymbols)
            warnings.push_back({"unknownSymbol", m.name, "no system symbol of that name (" + m.path + ")"});
    }
    writeWarnings(w, warnings);
    return warnings.size();
}

// The frame of the laid-out node drawn for `view`, if any.
std::optional<ui::Rect> frameOf(const ui::LayoutNode& node, const ui::View& view) {
    if (!view.isEmpty() && node.source.sameNode(view)) return node.frame;
    for (const auto& child : node.children) {
        if (auto found = frameOf(child, view)) return found;
    }
    return std::nullopt;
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

}  // namespace

bool parseBoundedInt(const std::string& text, int low, int high, int& out) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return out >= low && out <= high;
}

std::optional<std::string> readRenderSettings(const Arguments& arguments, RenderSettings& settings) {
    std::string problem;
    settings.now = nowOption(arguments, problem);
    if (!problem.empty()) return problem;
    if (auto name = arguments.value("--device")) {
        settings.device = widget::DeviceProfile::named(*name);
        if (!settings.device) return "--device: unknown device \"" + *name + "\" (iphone-6.1, iphone-6.7)";
    }
    if (auto scale = arguments.value("--scale")) {
        if (!parseBoundedInt(*scale, 1, 3, settings.scale)) return std::string("--scale: give 1, 2 or 3");
    }
    if (auto locale = arguments.value("--locale")) {
        settings.locale = foundation::Locale{*locale};
        if (!settings.locale.isKnown()) return "--locale: unknown locale \"" + *locale + "\"";
    }
    if (auto zone = arguments.value("--time-zone")) {
        settings.timeZone = foundation::TimeZone{*zone};
        if (!settings.timeZone.isKnown()) return "--time-zone: unknown IANA time zone \"" + *zone + "\"";
    }
    if (auto direction = arguments.value("--layout-direction")) {
        if (*direction == "ltr")
            settings.layoutDirection = ui::LayoutDirection::leftToRight;
        else if (*direction == "rtl")
            settings.layoutDirection = ui::LayoutDirection::rightToLeft;
        else
            return std::string("--layout-direction: give ltr or rtl");
    }
    if (auto format = arguments.value("--format")) {
        if (*format == "png")
            settings.format = ImageFormat::png;
        else if (*format == "svg")
            settings.format = ImageFormat::svg;
        else
            return std::string("--format: give png or svg");
    }
    return std::nullopt;
}

std::optional<std::string> loadStrings(foundation::StringTable& strings) {
    try {
        strings = foundation::StringTable::load(resourceDirectory() / "strings");
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

bool stageRender(StagedFolder& staged, const std::string& subfolder, const ActivityRender& render,
                 const std::vector<RenderedFile>& extra) {
    const std::string prefix = subfolder.empty() ? "" : subfolder + "/";
    bool ok = !staged.path().empty();
    for (const auto* files : {&render.files, &extra}) {
        for (const auto& file : *files) ok = ok && staged.write(prefix + file.name, file.bytes);
    }
    return ok && staged.write(prefix + "presentations.json", render.presentationsJson);
}

std::optional<std::string> writeRender(const ActivityRender& render, const std::filesystem::path& folder,
                                       const std::vector<RenderedFile>& extra) {
    StagedFolder staged(folder);
    if (stageRender(staged, "", render, extra) && staged.commit()) return std::nullopt;
    return staged.error().empty() ? "cannot write " + folder.string() : staged.error();
}

ActivityRender renderActivity(const ActivitySource& source, const RenderSettings& settings,
                              const widget::ActivityHost& host) {
    ActivityRender out;
    out.name = source.name;
    LoadOutcome loaded = loadActivity(source);
    if (!loaded.activity) {
        out.errors = std::move(loaded.errors);
        return out;
    }
    LoadedActivity& activity = *loaded.activity;
    // One instant for every presentation, even on the system clock.
    const foundation::Date now = clockFor(settings.now, activity).now();
    activity.platform.clock = foundation::Clock::fixed(now);

    SelectionSummary selection;
    {
        foundation::PlatformScope scope(activity.platform);
        selection = summarize(resolveSnapshot(activity.state, activity.id, activity.attributes), now);
    }
    PayloadReport payload = checkPayload(activity, now);

    auto presented = host.present(
        widget::ActivityRequest{activity.attributesJson, activity.stateJson, activity.id}, activity.platform);
    if (!presented.ok()) {
        out.failure = presented.error().describe();
        return out;
    }
    const widget::Presentation& presentation = presented.value();

    ui::EnvironmentValues env =
        ui::EnvironmentValues::device(settings.locale, settings.timeZone, now, settings.strings);
    if (settings.layoutDirection) env.layoutDirection = *settings.layoutDirection;
    const char* extension = settings.format == ImageFormat::png ? ".png" : ".svg";

    json::Writer w;
    w.beginObject();
    w.key("activity").beginObject().member("id", activity.id).member("now", formatTime(now)).endObject();
    w.member("device", settings.device->name)
        .member("scale", static_cast<std::int64_t>(settings.scale))
        .member("locale", settings.locale.identifier)
        .member("timeZone", settings.timeZone.identifier)
        .member("layoutDirection",
                std::string(env.layoutDirection == ui::LayoutDirection::rightToLeft ? "rtl" : "ltr"));
    w.key("selection").beginObject();
    writeNullableString(w, "main", selection.mainKey);
    w.member("others", selection.otherKeys).endObject();

    // The six presentations are independent: lay out and draw them side by side.
    struct Drawn {
        std::optional<widget::PresentationLayout> layout;
        std::string bytes;
        std::string error;
    };
    const PresentationKind kinds[] = {PresentationKind::lockScreen,     PresentationKind::compact,
                                      PresentationKind::compactLeading, PresentationKind::compactTrailing,
                                      PresentationKind::minimal,        PresentationKind::expanded};
    constexpr std::size_t kindCount = sizeof kinds / sizeof kinds[0];
    Drawn drawn[kindCount];
    runBatch(
        kindCount, settings.presentationThreads,
        [&](std::size_t i) {
            Drawn& d = drawn[i];
            d.layout = widget::layoutPresentation(presentation, kinds[i], *settings.device, env);
            if (!d.layout) return;
            if (settings.format == ImageFormat::png) {
                // The lock screen, the largest, usually finishes last: idle threads help encode it. A few
                // suffice, and each holds a deflate state.
                const unsigned encoders = std::min(settings.presentationThreads, 4u);
                auto image = widget::renderPng(*d.layout, settings.scale, encoders);
                d.error = std::move(image.error);
                d.bytes = std::move(image.png);
            } else {
                auto image = widget::renderSvg(*d.layout);
                d.error = std::move(image.error);
                d.bytes = std::move(image.svg);
            }
        },
        [](std::size_t) {});
    for (std::size_t i = 0; i < kindCount; ++i) {
        if (!drawn[i].layout) continue;
        std::string name = std::string(fileStem(kinds[i])) + extension;
        if (!drawn[i].error.empty()) {
            out.failure = name + ": " + drawn[i].error;
            return out;
        }
        out.files.push_back({name, std::move(drawn[i].bytes)});
    }
    auto layoutOf = [&](PresentationKind kind) -> std::optional<widget::PresentationLayout>& {
        for (std::size_t i = 0; i < kindCount; ++i) {
            if (kinds[i] == kind) return drawn[i].layout;
        }
        return drawn[0].layout;
    };
    auto beginEntry = [&](PresentationKind kind, const widget::PresentationLayout& layout) {
        w.beginObject();
        w.key("size")
            .beginArray()
            .number(rounded(layout.size.width))
            .number(rounded(layout.size.height))
            .endArray();
        w.member("image", std::string(fileStem(kind)) + extension);
    };

    std::optional<widget::PresentationLayout>& layout = layoutOf(PresentationKind::lockScreen);
    w.key("lockScreen");
    if (!layout || !presentation.lockScreen) {
        w.null();
    } else {
        const auto& lock = *presentation.lockScreen;
        beginEntry(PresentationKind::lockScreen, *layout);
        writeNullableString(w, "url", lock.url ? std::optional(lock.url->absoluteString()) : std::nullopt);
        writeNullableString(w, "tint",
                            lock.backgroundTint ? std::optional(lock.backgroundTint->hex()) : std::nullopt);
        writeNullableString(w, "systemActionForeground",
                            lock.systemActionForegroundColor
                                ? std::optional(lock.systemActionForegroundColor->hex())
                                : std::nullopt);
        out.warnings += writeSection(w, *layout, Section{std::nullopt, lock.view, layout->size}, env, true);
        w.endObject();
    }

    const auto& island = presentation.dynamicIsland;
    w.key("dynamicIsland").beginObject();
    writeNullableString(w, "url", island.url ? std::optional(island.url->absoluteString()) : std::nullopt);
    struct Slot {
        PresentationKind kind;
        const char* key;
        const ui::View* view;
    };
    const Slot slots[] = {{PresentationKind::compact, "compact", nullptr},
                          {PresentationKind::compactLeading, "compactLeading", &island.compactLeading},
                          {PresentationKind::compactTrailing, "compactTrailing", &island.compactTrailing},
                          {PresentationKind::minimal, "minimal", &island.minimal}};
    for (const auto& slot : slots) {
        const auto& slotLayout = layoutOf(slot.kind);
        if (!slotLayout) continue;
        w.key(slot.key);
        beginEntry(slot.kind, *slotLayout);
        // The compact pill holds both compact slots; their entries tell its texts.
        if (slot.view != nullptr) {
            out.warnings +=
                writeSection(w, *slotLayout, Section{std::nullopt, *slot.view, slotLayout->size}, env, true);
        }
        w.endObject();
    }
    if (const auto& expanded = layoutOf(PresentationKind::expanded)) {
        const auto& layout = expanded;
        w.key("expanded");
        beginEntry(PresentationKind::expanded, *layout);
        bool first = true;
        for (const auto& region : island.expanded) {
            auto area = frameOf(layout->root, region.content);
            w.key(positionName(region.position)).beginObject();
            if (area) writeRect(w, "frame", *area);
            // A region that drew nothing reports nothing.
            Section section{area ? area : std::optional<ui::Rect>(ui::Rect{{-1e9, -1e9}, {0, 0}}),
                            region.content, area ? area->size : ui::Size{}};
            out.warnings += writeSection(w, *layout, section, env, first);
            first = false;
            w.endObject();
        }
        w.endObject();
    }
    w.endObject();

    w.key("payload").beginObject().member("contentStateBytes",
                                          static_cast<std::int64_t>(payload.contentStateBytes));
    std::vector<Warning> payloadWarnings;
    for (const auto& p : payload.warnings) payloadWarnings.push_back({p.kind, "", p.detail});
    writeWarnings(w, payloadWarnings);
    out.warnings += payloadWarnings.size();
    w.endObject();
    w.endObject();
    out.presentationsJson = w.take() + "\n";
    return out;
}

}  // namespace velmoria::app
