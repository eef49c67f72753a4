#include "app/check/activity_check.hpp"

#include <cstdlib>

#include "app/cli/iso_time.hpp"
#include "app/input/command_support.hpp"
#include "app/rendering/selection_summary.hpp"
#include "platform/foundation/file_contents.hpp"
#include "platform/json/decoder.hpp"
#include "platform/json/source_location.hpp"
#include "resolution/snapshot_resolution.hpp"

namespace velmoria::app {

void writeKeys(json::Writer& w, const char* name, const std::vector<CheckedItem>& items) {
    w.key(name).beginArray();
    for (const auto& i : items) w.string(i.key);
    w.endArray();
}

std::vector<CheckedItem> checkedItems(const std::vector<VelmoriaActivityItem>& items) {
    std::vector<CheckedItem> out;
    for (const auto& item : items)
        out.push_back({item.itemKey(), toString(item.kind), formatTime(item.endDate())});
    return out;
}

namespace {

// After a failure inside items[N], the later elements decoded each on its own: what the phone would
// report next, were the first one mended.
std::vector<InputError> laterItemErrors(const ActivitySource& source, const InputError& first) {
    if (source.stateFile.empty() || first.file != source.stateFile.string() || first.kind == "syntaxError" ||
        first.kind == "fileError")
        return {};
    const std::string prefix = source.stateIsPush ? "aps.content-state." : "";
    const std::string items = prefix + "items[";
    if (first.path.rfind(items, 0) != 0) return {};
    const std::size_t failed = std::strtoull(first.path.c_str() + items.size(), nullptr, 10);
    auto bytes = foundation::readFileContents(source.stateFile, std::size_t{16} << 20);
    if (!bytes.ok()) return {};
    const std::string& text = bytes.value();
    std::vector<InputError> out;
    for (std::size_t i = failed + 1;; ++i) {
        const std::string path = items + std::to_string(i) + "]";
        auto element = json::locate(text, path);
        if (!element.exact) break;
        const std::string one =
            "{\"items\":[" + text.substr(element.valueBegin, element.valueEnd - element.valueBegin) + "]}";
        auto decoded = json::decode<VelmoriaActivitySnapshot>(one);
        if (decoded.ok()) continue;
        json::DecodingError error = decoded.error();
        error.path = path + error.path.substr(std::string("items[0]").size());
        out.push_back(decodingError(first.file, error, text,
                                    source.stateIsPush ? InputDocument::push : InputDocument::state));
    }
    return out;
}

std::vector<InputError> asErrors(const std::vector<PayloadFinding>& findings) {
    std::vector<InputError> out;
    for (const auto& f : findings) out.push_back(asInputError(f));
    return out;
}

}  // namespace

ActivityCheck checkActivity(const ActivitySource& source, const std::optional<foundation::Date>& now) {
    ActivityCheck check;
    check.name = source.name;
    LoadOutcome outcome = loadActivity(source);
    check.errors = std::move(outcome.errors);
    for (const auto& e : check.errors) {
        auto later = laterItemErrors(source, e);
        check.notes.insert(check.notes.end(), later.begin(), later.end());
    }
    if (!outcome.activity) return check;
    LoadedActivity& activity = *outcome.activity;
    activity.platform.clock = clockFor(now, activity);
    foundation::PlatformScope scope(activity.platform);
    auto resolved = resolveSnapshot(activity.state, activity.id, activity.attributes);
    check.at = activity.platform.clock.now();
    PayloadReport payload = checkPayload(activity, check.at, resolved);
    check.refusals = asErrors(payload.refusals);
    check.warnings = asErrors(payload.warnings);
    check.lints = asErrors(payload.lints);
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
    writeErrors(w, check.notes, "notes");
    writeErrors(w, check.refusals, "refusals");
    writeErrors(w, check.warnings, "warnings");
    writeErrors(w, check.lints, "lints");
    writeKeys(w, "resolved", check.resolved);
    writeKeys(w, "selected", check.selected);
    writeNullableString(w, "main", check.mainKey);
    writeNullableString(w, "lockScreenURL", check.lockScreenURL);
    writeNullableString(w, "dynamicIslandURL", check.dynamicIslandURL);
    if (check.ok()) w.member("now", formatTime(check.at)).member("id", check.id);
    w.member("version", VELMORIA_VERSION);
    w.endObject();
}

}  // namespace velmoria::app
