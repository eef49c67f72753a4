#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/activity_item.hpp"
#include "model/activity_snapshot.hpp"
#include "model/rank_binding.hpp"

namespace velmoria {

// The static part of the activity, fixed when it starts.
struct VelmoriaActivityAttributes {
    using ContentState = VelmoriaActivitySnapshot;

    std::string game;
    std::optional<VelmoriaRankBinding> rankBinding;
    std::optional<std::vector<VelmoriaActivityItem>> initialCompanions;

    static constexpr const char* schemaName = "VelmoriaActivityAttributes";
    static constexpr const char* schemaDescription =
        "The activity's static attributes, fixed when it starts.";
    // The JSON members, in declaration order: they drive both decoding and the schema.
    template <class Members>
    static void members(Members& m, VelmoriaActivityAttributes& out);
    static bool decode(json::Input& input, VelmoriaActivityAttributes& out) {
        return json::decodeMembers(input, out);
    }
    void encode(json::Writer& writer) const;
    std::size_t hashValue() const;
    friend bool operator==(const VelmoriaActivityAttributes&, const VelmoriaActivityAttributes&) = default;
};

}  // namespace velmoria
