#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/decoder.hpp"
#include "platform/json/writer.hpp"

namespace velmoria {

// The monthly ranking an activity was started for.
struct VelmoriaRankBinding {
    std::string scope;
    std::string month;
    std::int64_t season = 0;
    std::vector<std::int64_t> companionEnds;

    static constexpr const char* schemaName = "VelmoriaRankBinding";
    static constexpr const char* schemaDescription = "The monthly ranking the activity was started for.";
    // The JSON members, in declaration order: they drive both decoding and the schema.
    template <class Members>
    static void members(Members& m, VelmoriaRankBinding& out);
    static bool decode(json::Input& input, VelmoriaRankBinding& out) {
        return json::decodeMembers(input, out);
    }
    void encode(json::Writer& writer) const;
    std::size_t hashValue() const;
    friend bool operator==(const VelmoriaRankBinding&, const VelmoriaRankBinding&) = default;
};

}  // namespace velmoria
