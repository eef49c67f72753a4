#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/activity_kind.hpp"
#include "model/construction.hpp"
#include "model/monthly_ranking.hpp"
#include "platform/foundation/date.hpp"

namespace velmoria {

// Room for any item key: two 20-character integers and the colon.
constexpr std::size_t kItemKeyCapacity = 48;

// Writes the item key "<raw kind>:<roundId>" into `out`, which holds kItemKeyCapacity characters,
// and returns the end of what it wrote.
char* writeItemKey(char* out, std::int64_t rawKind, std::int64_t roundId);

// One running event. Any item may carry either payload; only selection ties them to the kind.
struct VelmoriaActivityItem {
    VelmoriaActivityKind kind = VelmoriaActivityKind::skiingRace;
    std::int64_t roundId = 0;
    std::int64_t endsAt = 0;
    std::int64_t value = 0;
    std::int64_t target = 0;
    std::optional<VelmoriaMonthlyRanking> monthly;
    std::optional<VelmoriaConstruction> construction;

    foundation::Date endDate() const { return foundation::Date::fromSeconds(endsAt); }
    // "<raw kind>:<roundId>", e.g. "2:12".
    std::string itemKey() const;

    static constexpr const char* schemaName = "VelmoriaActivityItem";
    static constexpr const char* schemaDescription = "One running event.";
    // The JSON members, in declaration order: they drive both decoding and the schema.
    template <class Members>
    static void members(Members& m, VelmoriaActivityItem& out);
    static bool decode(json::Input& input, VelmoriaActivityItem& out) {
        return json::decodeMembers(input, out);
    }
    void encode(json::Writer& writer) const;
    std::size_t hashValue() const;
    friend bool operator==(const VelmoriaActivityItem&, const VelmoriaActivityItem&) = default;
};

}  // namespace velmoria
