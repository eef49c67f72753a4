#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/date.hpp"
#include "platform/json/decoder.hpp"
#include "platform/json/writer.hpp"

namespace velmoria {

// The player's standing in the monthly ranking.
struct VelmoriaMonthlyRanking {
    std::string scope;
    std::string month;
    std::int64_t season = 0;
    std::int64_t rank = 0;
    std::int64_t score = 0;
    std::int64_t previousRank = 0;
    std::int64_t previousScore = 0;
    std::int64_t nextRank = 0;
    std::int64_t nextScore = 0;
    std::int64_t updatedAt = 0;

    bool hasPrevious() const { return rank >= 2 && previousRank >= 1 && previousRank <= 100; }
    bool hasNext() const { return rank <= 99 && nextRank >= 1 && nextRank <= 100; }
    foundation::Date updatedDate() const { return foundation::Date::fromSeconds(updatedAt); }

    static constexpr const char* schemaName = "VelmoriaMonthlyRanking";
    static constexpr const char* schemaDescription =
        "The player's standing in the monthly ranking, carried by monthly-ranking items.";
    // The JSON members, in declaration order: they drive both decoding and the schema.
    template <class Members>
    static void members(Members& m, VelmoriaMonthlyRanking& out);
    static bool decode(json::Input& input, VelmoriaMonthlyRanking& out) {
        return json::decodeMembers(input, out);
    }
    void encode(json::Writer& writer) const;
    std::size_t hashValue() const;
    friend bool operator==(const VelmoriaMonthlyRanking&, const VelmoriaMonthlyRanking&) = default;
};

}  // namespace velmoria
