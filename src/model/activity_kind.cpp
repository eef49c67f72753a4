#include "model/activity_kind.hpp"

#include <string>

#include "platform/json/schema.hpp"

namespace velmoria {

const char* toString(VelmoriaActivityKind kind) {
    switch (kind) {
        case VelmoriaActivityKind::skiingRace:
            return "skiingRace";
        case VelmoriaActivityKind::islandQuest:
            return "islandQuest";
        case VelmoriaActivityKind::monthlyRanking:
            return "monthlyRanking";
        case VelmoriaActivityKind::earlyConstruction:
            return "earlyConstruction";
    }
    return "unknown";
}

bool decodeJson(std::type_identity<VelmoriaActivityKind>, json::Input& input, VelmoriaActivityKind& out) {
    std::int64_t raw = 0;
    if (!json::readInt64(input, raw)) return false;
    auto kind = kindFromRawValue(raw);
    if (!kind) {
        return json::fail(input, json::dataCorrupted(json::pathOf(input),
                                                     "Cannot initialize VelmoriaActivityKind from "
                                                     "invalid Int64 value " +
                                                         std::to_string(raw) + "."));
    }
    out = *kind;
    return true;
}

void encodeJson(json::Writer& writer, VelmoriaActivityKind kind) {
    writer.integer(rawValue(kind));
}

void describeJson(std::type_identity<VelmoriaActivityKind>, json::SchemaBuilder& schema) {
    std::string description = "The kind's raw value:";
    for (VelmoriaActivityKind kind : kAllKinds)
        description += std::string(" ") + std::to_string(rawValue(kind)) + " " + toString(kind) + ",";
    description.back() = '.';
    json::Writer& w = schema.writer();
    w.beginObject().member("description", description).key("enum").beginArray();
    for (VelmoriaActivityKind kind : kAllKinds) w.integer(rawValue(kind));
    w.endArray().endObject();
}

}  // namespace velmoria
