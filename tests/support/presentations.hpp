#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/input/activity_input.hpp"
#include "platform/foundation/platform.hpp"
#include "platform/ui/environment.hpp"
#include "platform/widget/widget_runtime.hpp"
#include "surfaces/surface_pipeline.hpp"
#include "surfaces/velmoria_activity_widget.hpp"

namespace velmoria::testing {

// Both presentations of one request as the widget runtime builds them, at a fixed time.
inline widget::Presentation present(const VelmoriaActivityContext& context, foundation::Date now,
                                    foundation::Platform platform = {}) {
    platform.clock = foundation::Clock::fixed(now);
    const widget::WidgetRuntime runtime(VelmoriaActivityWidget{}.body());
    const foundation::PlatformScope scope(platform);
    return runtime.present(context);
}

inline VelmoriaActivityContext contextWith(std::vector<VelmoriaActivityItem> items,
                                           std::string id = "act-1") {
    VelmoriaActivitySnapshot state;
    state.items = std::move(items);
    return VelmoriaActivityContext{VelmoriaActivityAttributes{"velmoria", std::nullopt, std::nullopt},
                                   std::move(state), std::move(id)};
}

// The environment of a device in en_US and UTC at that time.
inline ui::EnvironmentValues deviceAt(foundation::Date now) {
    return ui::EnvironmentValues::device(foundation::Locale::enUS(), foundation::TimeZone::utc(), now,
                                         nullptr);
}

inline std::filesystem::path examplesFolder() {
    return std::filesystem::path(VELMORIA_SOURCE_DIR) / "examples";
}

}  // namespace velmoria::testing
