#include "resolution/activity_companions.hpp"

#include "platform/foundation/app_group_containers.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/file_contents.hpp"
#include "platform/json/schema.hpp"

namespace velmoria {

template <class Members>
void VelmoriaActivityCompanions::Record::members(Members& m, Record& out) {
    m.required("id", out.id, "The activity the companions belong to; compared with the activity identifier.");
    m.required("items", out.items,
               "The companion items, in order. A plain list: an element of a kind that has no case fails the "
               "whole file, which is then ignored.");
}
JSON_MEMBERS_INSTANTIATE(VelmoriaActivityCompanions::Record)

void VelmoriaActivityCompanions::Record::encode(json::Writer& w) const {
    w.beginObject().member("id", id).member("items", items).endObject();
}

std::optional<std::filesystem::path> VelmoriaActivityCompanions::companionFileURL() {
    auto group = foundation::Bundle::main().objectForInfoDictionaryKey(groupKey);
    if (!group || group->type() != json::ValueType::string) return std::nullopt;
    auto container = foundation::AppGroupContainers::current().containerURL(group->string());
    if (!container) return std::nullopt;
    return *container / fileName;
}

std::vector<VelmoriaActivityItem> VelmoriaActivityCompanions::loadCompanions(
    const std::string& activityID,
    const std::optional<std::vector<VelmoriaActivityItem>>& initialCompanions) {
    auto fallback = [&] { return initialCompanions.value_or(std::vector<VelmoriaActivityItem>{}); };
    auto group = foundation::Bundle::main().objectForInfoDictionaryKey(groupKey);
    if (!group || group->type() != json::ValueType::string) return fallback();
    // A file given in memory for this request is read in place of the container's.
    auto bytes = foundation::AppGroupContainers::current().contentsOf(group->string(), fileName, maxFileSize);
    if (!bytes.ok()) return fallback();
    auto record = json::decode<Record>(bytes.value());
    if (!record.ok() || record.value().id != activityID) return fallback();
    return std::move(record).value().items;
}

}  // namespace velmoria
