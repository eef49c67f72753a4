#include "app/check/activity_check.hpp"

#include "app/cli/iso_time.hpp"
#include "app/input/command_support.hpp"
#include "app/rendering/selection_summary.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria::app {

namespace {

void writeKeys(json::Writer& w, const char* name, const std::vector<CheckedItem>& items) {
    w.key(name).beginArray();
    for (const auto& i : items) w.string(i.key);
    w.endArray();
}

}  // namespace

std::vector<CheckedItem> checkedItems(const std::vector<VelmoriaActivityItem>& items) {
    std::vector<CheckedItem> out;
    for (const auto& item : items)
        out.push_back({item.itemKey(), toString(item.kind), formatTime(item.endDate())});
    return out;
}

ActivityCheck checkActivity(LoadOutcome outcome, const std::optional<foundation::Date>& now) {
    ActivityCheck check;
    check.errors = std::move(outcome.errors);
    if (!outcome.activity) return check;
    LoadedActivity& activity = *outcome.activity;
    activity.platform.clock = clockFor(now, activity);
    foundation::PlatformScope scope(activity.platform);
    auto resolved = resolveSnapshot(std::move(activity.state), activity.id, activity.attributes);
    check.at = activity.platform.clock.now();
    check.resolved = checkedItems(resolved.items);
    auto summary = summarize(std::move(resolved), check.at);
    check.selected = checkedItems(summary.selected);
    check.mainKey = summary.mainKey;
    check.lockScreenURL = summary.lockScreenURL;
    check.dynamicIslandURL = summary.dynamicIslandURL;
    check.id = activity.id;
    return check;
}

void writeCheck(json::Writer& w, const ActivityCheck& check) {
    w.beginObject().member("ok", check.ok());
    writeErrors(w, check.errors);
    writeKeys(w, "resolved", check.resolved);
    writeKeys(w, "selected", check.selected);
    writeNullableString(w, "main", check.mainKey);
    writeNullableString(w, "lockScreenURL", check.lockScreenURL);
    writeNullableString(w, "dynamicIslandURL", check.dynamicIslandURL);
    if (check.ok()) w.member("now", formatTime(check.at)).member("id", check.id);
    w.endObject();
}

}  // namespace velmoria::app
