#include "platform/widget/presentation_layout.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/ui.hpp"

namespace widget {

namespace {

using ui::ProposedDimension;
using ui::ProposedSize;
using ui::View;

// Room kept inside the expanded island around its regions; the guidelines give no figure.
constexpr double kExpandedMargin = 14;
constexpr double kExpandedRowSpacing = 6;

ui::EnvironmentValues islandEnvironment(const ui::EnvironmentValues& environment) {
    ui::EnvironmentValues env = environment;
    env.foregroundStyle = ui::Color::white;
    return env;
}

// Content the layout skipped lies wholly outside: it joins the entry of its place and edge.
void addSkipped(std::vector<CutOffContent>& cutOff, const std::vector<ui::SkippedContent>& skipped,
                ui::Size size) {
    for (const ui::SkippedContent& k : skipped) {
        if (k.elements == 0) continue;
        const ui::Rect r = k.frame;
        const double over[4] = {-r.minY(), r.maxY() - size.height, -r.minX(), r.maxX() - size.width};
        const char* names[4] = {"top", "bottom", "left", "right"};
        int worst = 0;
        for (int i = 1; i < 4; ++i) {
            if (over[i] > over[worst]) worst = i;
        }
        auto entry = std::find_if(cutOff.begin(), cutOff.end(), [&](const CutOffContent& c) {
            return c.path == k.path && c.edge == names[worst];
        });
        if (entry == cutOff.end()) {
            CutOffContent c;
            c.path = k.path;
            c.edge = names[worst];
            c.frame = k.frame;
            c.bounds = k.frame;
            entry = cutOff.insert(cutOff.end(), std::move(c));
        } else {
            entry->bounds = ui::unionOf(entry->bounds, k.frame);
        }
        entry->elements += k.elements;
        entry->whollyOutside += k.elements;
        entry->points = std::max(entry->points, over[worst]);
        entry->texts.insert(entry->texts.end(), k.texts.begin(), k.texts.end());
    }
}

// Notes what the presentation cuts off; a text of which nothing is shown is not among the drawn ones.
void noteCutOff(PresentationLayout& out) {
    CutOffReport report = findCutOffContent(out.root, out.size);
    addSkipped(report.cutOff, out.records.skipped, out.size);
    out.cutOff = std::move(report.cutOff);
    if (report.hiddenTexts.empty()) return;
    auto hidden = [&](const ui::TextRecord& t) {
        return std::find(report.hiddenTexts.begin(), report.hiddenTexts.end(), t.frame) !=
               report.hiddenTexts.end();
    };
    for (auto* list : {&out.records.texts, &out.records.shrinks, &out.records.cuts,
                       &out.records.missingGlyphs, &out.records.controls}) {
        list->erase(std::remove_if(list->begin(), list->end(), hidden), list->end());
    }
}

// Lays out a view whose height follows its content between the device's bounds: it is measured at
// the width with no height, then laid out at the height chosen; one measurement of each text serves both.
PresentationLayout finishSizedByContent(PresentationKind kind, const View& view, double width,
                                        const DeviceProfile& device, const ui::EnvironmentValues& env,
                                        const ui::LayoutContext& context) {
    PresentationLayout out;
    out.kind = kind;
    ui::LayoutResult result = ui::layoutView(
        view, ProposedSize{ProposedDimension::length(width), ProposedDimension::unspecified()},
        [&](ui::Size ideal) {
            out.size = ui::Size{width, std::clamp(ideal.height, device.minHeight, device.maxHeight)};
            return ProposedSize::exactly(out.size);
        },
        env, context);
    out.root = std::move(result.root);
    out.records = std::move(result.records);
    noteCutOff(out);
    return out;
}

// As tall as its content within the device's bounds, whatever the content does, at a fixed width.
View sizedByContent(const View& content, double width, const DeviceProfile& device, ui::Alignment alignment) {
    return content
        .frame(ui::FlexibleFrameModifier{.maxWidth = ui::infinity,
                                         .minHeight = device.minHeight,
                                         .maxHeight = device.maxHeight,
                                         .alignment = alignment})
        .frame({.width = width});
}

PresentationLayout finish(PresentationKind kind, const View& view, ui::Size size,
                          const ui::EnvironmentValues& env, const ui::LayoutContext& context) {
    PresentationLayout out;
    out.kind = kind;
    out.size = size;
    ui::LayoutResult result = ui::layoutView(view, ProposedSize::exactly(size), env, context);
    out.root = std::move(result.root);
    out.records = std::move(result.records);
    noteCutOff(out);
    return out;
}

View slot(const View& content, ui::Size size) {
    return content.frame({.width = size.width, .height = size.height, .alignment = ui::Alignment::center()});
}

View regions(const std::vector<DynamicIslandExpandedRegion>& all,
             DynamicIslandExpandedRegionPosition position) {
    std::vector<const DynamicIslandExpandedRegion*> found;
    for (const auto& region : all) {
        if (region.position == position && !region.content.isEmpty()) found.push_back(&region);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto* a, const auto* b) { return a->priority > b->priority; });
    if (found.empty()) return ui::EmptyView();
    if (found.size() == 1) return found.front()->content;
    // Several regions in one place stack up, the higher priority first.
    std::vector<View> contents;
    for (const auto* region : found) contents.push_back(region->content);
    std::vector<std::size_t> order(found.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    return ui::ForEach(
        order, [](std::size_t i) { return std::to_string(i); },
        [contents](std::size_t i) { return contents[i]; });
}

}  // namespace

const char* toString(PresentationKind kind) {
    switch (kind) {
        case PresentationKind::lockScreen:
            return "lockScreen";
        case PresentationKind::compactLeading:
            return "compactLeading";
        case PresentationKind::compactTrailing:
            return "compactTrailing";
        case PresentationKind::compact:
            return "compact";
        case PresentationKind::minimal:
            return "minimal";
        case PresentationKind::expanded:
            return "expanded";
    }
    return "";
}

const std::vector<PresentationKind>& allPresentationKinds() {
    static const std::vector<PresentationKind> kinds{
        PresentationKind::lockScreen, PresentationKind::compactLeading, PresentationKind::compactTrailing,
        PresentationKind::compact,    PresentationKind::minimal,        PresentationKind::expanded};
    return kinds;
}

std::optional<PresentationKind> presentationKind(std::string_view name) {
    for (PresentationKind kind : allPresentationKinds()) {
        if (name == toString(kind)) return kind;
    }
    return std::nullopt;
}

PresentationLayout layoutLockScreen(const LockScreenPresentation& lockScreen, const DeviceProfile& device,
                                    const ui::EnvironmentValues& environment,
                                    const ui::LayoutContext& context) {
    const double width = device.lockScreenWidth;
    // The card over its tint, clipped to the rounded shape of a notification.
    const View view =
        sizedByContent(lockScreen.view, width, device, ui::Alignment::center())
            .background(lockScreen.backgroundTint.value_or(kDefaultLockScreenBackground))
            .clipShape(ui::RoundedRectangle{device.lockScreenCornerRadius, ui::CornerStyle::continuous});
    PresentationLayout out =
        finishSizedByContent(PresentationKind::lockScreen, view, width, device, environment, context);
    out.backgroundTint = lockScreen.backgroundTint;
    out.systemActionForegroundColor = lockScreen.systemActionForegroundColor;
    out.url = lockScreen.url;
    return out;
}

PresentationLayout layoutIsland(const DynamicIslandPresentation& island, PresentationKind kind,
                                const DeviceProfile& device, const ui::EnvironmentValues& environment,
                                const ui::LayoutContext& context) {
    const ui::EnvironmentValues env = islandEnvironment(environment);
    const ui::Color black = ui::Color::black;
    View view;
    ui::Size size;
    switch (kind) {
        case PresentationKind::compactLeading:
        case PresentationKind::compactTrailing: {
            size = device.compactSlot;
            const View& content =
                kind == PresentationKind::compactLeading ? island.compactLeading : island.compactTrailing;
            view = slot(content, size).background(black);
            break;
        }
        case PresentationKind::compact: {
            // One pill: the leading slot, the camera, the trailing slot.
            size = ui::Size{device.compactIslandWidth, device.islandHeight};
            view =
                ui::HStack({.spacing = 0}, slot(island.compactLeading, device.compactSlot),
                           ui::Spacer(device.cameraGap()), slot(island.compactTrailing, device.compactSlot))
                    .frame({.width = size.width, .height = size.height})
                    .background(black, ui::Capsule{})
                    .clipShape(ui::Capsule{});
            break;
        }
        case PresentationKind::minimal: {
            const ui::Size ideal = ui::sizeThatFits(
                island.minimal, ProposedSize::exactly({device.minimalMaxWidth, device.islandHeight}), env,
                context);
            size = ui::Size{std::clamp(ideal.width, device.minimalMinWidth, device.minimalMaxWidth),
                            device.islandHeight};
            view = slot(island.minimal, size).background(black, ui::Capsule{}).clipShape(ui::Capsule{});
            break;
        }
        case PresentationKind::expanded: {
            const double width = device.expandedWidth;
            const double inner = width - 2 * kExpandedMargin;
            // Leading and trailing share the top row beside the camera, the centre sits under it.
            const double side = (inner - device.cameraGap()) / 2;
            using ui::Alignment;
            using ui::FlexibleFrameModifier;
            const View top = ui::HStack(
                {.alignment = ui::VerticalAlignment::top, .spacing = 0},
                regions(island.expanded, DynamicIslandExpandedRegionPosition::leading)
                    .frame(FlexibleFrameModifier{.maxWidth = side, .alignment = Alignment::topLeading()}),
                ui::Spacer(0.0),
                regions(island.expanded, DynamicIslandExpandedRegionPosition::trailing)
                    .frame(FlexibleFrameModifier{.maxWidth = side, .alignment = Alignment::topTrailing()}));
            // Empty regions take no row and no spacing.
            auto row = [&](DynamicIslandExpandedRegionPosition position) -> std::optional<View> {
                const View content = regions(island.expanded, position);
                if (content.isEmpty()) return std::nullopt;
                return content.frame(FlexibleFrameModifier{.maxWidth = ui::infinity});
            };
            const View content = ui::VStack({.spacing = kExpandedRowSpacing}, top,
                                            row(DynamicIslandExpandedRegionPosition::center),
                                            row(DynamicIslandExpandedRegionPosition::bottom))
                                     .padding(kExpandedMargin);
            // What does not fit the island is cut off at its edge, as on the phone.
            const ui::RoundedRectangle shape{device.islandCornerRadius, ui::CornerStyle::continuous};
            const View shaped = sizedByContent(content, width, device, Alignment::top())
                                    .background(black, shape)
                                    .clipShape(shape);
            PresentationLayout out = finishSizedByContent(kind, shaped, width, device, env, context);
            out.url = island.url;
            return out;
        }
        case PresentationKind::lockScreen:
            break;
    }
    PresentationLayout out = finish(kind, view, size, env, context);
    out.url = island.url;
    return out;
}

std::optional<PresentationLayout> layoutPresentation(const Presentation& presentation, PresentationKind kind,
                                                     const DeviceProfile& device,
                                                     const ui::EnvironmentValues& environment,
                                                     const ui::LayoutContext& context) {
    if (kind == PresentationKind::lockScreen) {
        if (!presentation.lockScreen) return std::nullopt;
        return layoutLockScreen(*presentation.lockScreen, device, environment, context);
    }
    return layoutIsland(presentation.dynamicIsland, kind, device, environment, context);
}

ui::RenderedImage renderPng(const PresentationLayout& layout, double scale, bool keepPixels, bool reuseMemory,
                            const ui::JobRunner& sideBySide) {
    return ui::renderPng(layout.root, scale, ui::Color::clear, keepPixels, reuseMemory, sideBySide);
}

ui::SvgResult renderSvg(const PresentationLayout& layout, bool reuseMemory) {
    return ui::renderSvg(layout.root, reuseMemory);
}

std::optional<RenderedPresentation> renderPresentation(const Presentation& presentation,
                                                       PresentationKind kind, const DeviceProfile& device,
                                                       const ui::EnvironmentValues& environment, double scale,
                                                       ImageFormat format, const ui::LayoutContext& context) {
    std::optional<PresentationLayout> layout =
        layoutPresentation(presentation, kind, device, environment, context);
    if (!layout) return std::nullopt;
    RenderedPresentation out;
    if (format == ImageFormat::png) {
        ui::RenderedImage image = renderPng(*layout, scale);
        out.image = std::move(image.png);
        out.error = std::move(image.error);
    } else {
        ui::SvgResult svg = renderSvg(*layout);
        out.image = std::move(svg.svg);
        out.error = std::move(svg.error);
    }
    out.layout = std::move(*layout);
    return out;
}

}  // namespace widget
