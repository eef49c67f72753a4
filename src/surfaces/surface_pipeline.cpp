#include "surfaces/surface_pipeline.hpp"

#include "platform/foundation/platform.hpp"
#include "resolution/item_selection.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria {

SurfaceItems surfaceItems(const VelmoriaActivityContext& context) {
    const auto& attributes = context.attributes;
    const auto& state = context.state;
    const auto& activityID = context.activityID;
    VelmoriaActivitySnapshot resolved = resolveSnapshot(state, activityID, attributes);
    // The time is taken after resolution, which may have read the companion file.
    foundation::Date now = foundation::PlatformScope::current().clock.now();
    SurfaceItems out;
    auto key = primaryKey(resolved);
    out.selected = selectVisible(now, key, std::move(resolved));
    if (!out.selected.items.empty()) {
        out.main = out.selected.items.front();
        out.others.assign(out.selected.items.begin() + 1, out.selected.items.end());
    }
    return out;
}

std::optional<foundation::URL> deepLink(const VelmoriaActivityItem& item, std::string_view surface) {
    std::string text = "velmoria-live-activity://open/";
    text.append(surface);
    text.push_back('/');
    text.append(std::to_string(rawValue(item.kind)));
    return foundation::URL::fromString(text);
}

}  // namespace velmoria
