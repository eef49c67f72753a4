#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/url.hpp"
#include "platform/ui/color.hpp"
#include "platform/ui/environment.hpp"
#include "platform/ui/layout/layout_engine.hpp"
#include "platform/ui/render/paint_tree.hpp"
#include "platform/widget/cut_off_content.hpp"
#include "platform/widget/device_profile.hpp"
#include "platform/widget/presentation.hpp"

namespace widget {

enum class PresentationKind { lockScreen, compactLeading, compactTrailing, compact, minimal, expanded };

const char* toString(PresentationKind kind);  // "lockScreen", "compactLeading", ...
std::optional<PresentationKind> presentationKind(std::string_view name);
const std::vector<PresentationKind>& allPresentationKinds();

// One presentation laid out on a device the way the phone shows it: the content in its slot, on the
// island's black shape or over the lock screen's tint.
struct PresentationLayout {
    PresentationKind kind = PresentationKind::lockScreen;
    ui::Size size;              // of the whole presentation, chrome included
    ui::LayoutNode root;        // frames from the presentation's top-left corner
    ui::LayoutRecords records;  // texts wholly outside the presentation left out
    std::vector<CutOffContent> cutOff;
    // What the presentation was given.
    std::optional<ui::Color> backgroundTint;
    std::optional<ui::Color> systemActionForegroundColor;
    std::optional<foundation::URL> url;
};

// The background of a lock-screen presentation that sets no tint.
inline constexpr ui::Color kDefaultLockScreenBackground = ui::Color{0.11, 0.11, 0.12, 1};

// Lays the presentation out; none for the lock screen when the closure returned no view. Island
// content starts with a white foreground, as on the phone's always-dark island.
std::optional<PresentationLayout> layoutPresentation(
    const Presentation& presentation, PresentationKind kind, const DeviceProfile& device,
    const ui::EnvironmentValues& environment,
    const ui::LayoutContext& context = ui::LayoutContext::standard());

PresentationLayout layoutLockScreen(const LockScreenPresentation& lockScreen, const DeviceProfile& device,
                                    const ui::EnvironmentValues& environment,
                                    const ui::LayoutContext& context = ui::LayoutContext::standard());
PresentationLayout layoutIsland(const DynamicIslandPresentation& island, PresentationKind kind,
                                const DeviceProfile& device, const ui::EnvironmentValues& environment,
                                const ui::LayoutContext& context = ui::LayoutContext::standard());

// The presentation drawn at a scale (1, 2 or 3), as a PNG file, or as SVG text.
// Without `keepPixels`, as ui::renderPng: encoded band by band, the band's memory serving the thread's next
// image when `reuseMemory`, else given back; with `sideBySide`, its bands may be drawn on other threads.
ui::RenderedImage renderPng(const PresentationLayout& layout, double scale, bool keepPixels = true,
                            bool reuseMemory = true, const ui::JobRunner& sideBySide = {});
ui::SvgResult renderSvg(const PresentationLayout& layout, bool reuseMemory = true);

enum class ImageFormat { png, svg };

// A presentation laid out and drawn in one call, as the command line's render wants it.
struct RenderedPresentation {
    PresentationLayout layout;
    std::string image;  // the PNG file's bytes, or the SVG text
    std::string error;  // empty on success
};
// None for the lock screen when the closure returned no view.
std::optional<RenderedPresentation> renderPresentation(
    const Presentation& presentation, PresentationKind kind, const DeviceProfile& device,
    const ui::EnvironmentValues& environment, double scale, ImageFormat format = ImageFormat::png,
    const ui::LayoutContext& context = ui::LayoutContext::standard());

}  // namespace widget
