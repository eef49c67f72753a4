#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>

#include "platform/json/decoder.hpp"
#include "platform/json/writer.hpp"

namespace velmoria {

// The kind of a time-limited event. JSON carries the raw value; the declaration order is the
// last tie-break of the display order.
enum class VelmoriaActivityKind : std::int64_t {
    skiingRace = 2,
    islandQuest = 3,
    monthlyRanking = 4,
    earlyConstruction = 5,
};

inline constexpr VelmoriaActivityKind kAllKinds[] = {
    VelmoriaActivityKind::skiingRace,
    VelmoriaActivityKind::islandQuest,
    VelmoriaActivityKind::monthlyRanking,
    VelmoriaActivityKind::earlyConstruction,
};

constexpr std::int64_t rawValue(VelmoriaActivityKind kind) {
    return static_cast<std::int64_t>(kind);
}
constexpr int declarationOrder(VelmoriaActivityKind kind) {
    return static_cast<int>(rawValue(kind) - 2);
}

constexpr std::optional<VelmoriaActivityKind> kindFromRawValue(std::int64_t raw) {
    for (VelmoriaActivityKind kind : kAllKinds)
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

const char* toString(VelmoriaActivityKind kind);

bool decodeJson(std::type_identity<VelmoriaActivityKind>, json::Input& input, VelmoriaActivityKind& out);
void encodeJson(json::Writer& writer, VelmoriaActivityKind kind);
// The raw values of the kinds, each with its name.
void describeJson(std::type_identity<VelmoriaActivityKind>, json::SchemaBuilder& schema);

}  // namespace velmoria
