#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/activity_item.hpp"

namespace velmoria {

// The activity's content state; resolution and selection build new snapshots from it.
struct VelmoriaActivitySnapshot {
    std::vector<VelmoriaActivityItem> items;
    std::optional<std::string> monthlyScope;
    std::optional<std::int64_t> monthlyStatus;
    std::optional<bool> earlyConstructionBlocked;
    std::optional<std::string> constructionScope;
    std::optional<std::int64_t> monthlyObservedAt;
    std::optional<bool> rankPush;

    struct CodingKeys {
        static constexpr const char* items = "items";
        static constexpr const char* monthlyScope = "monthlyScope";
        static constexpr const char* monthlyStatus = "monthlyStatus";
        static constexpr const char* earlyConstructionBlocked = "earlyConstructionBlocked";
        static constexpr const char* constructionScope = "constructionScope";
        static constexpr const char* monthlyObservedAt = "monthlyObservedAt";
        static constexpr const char* rankPush = "rankPush";
    };
    struct ItemKeys {
        static constexpr const char* kind = "kind";
    };

    // Elements of `items` whose kind integer names no kind are skipped; everything else is strict.
    static constexpr const char* schemaName = "VelmoriaActivitySnapshot";
    static constexpr const char* schemaDescription = "The activity's content state.";
    template <class Members>
    static void members(Members& m, VelmoriaActivitySnapshot& out);
    static bool decode(json::Input& input, VelmoriaActivitySnapshot& out) {
        return json::decodeMembers(input, out);
    }
    void encode(json::Writer& writer) const;
    std::size_t hashValue() const;
    friend bool operator==(const VelmoriaActivitySnapshot&, const VelmoriaActivitySnapshot&) = default;
};

}  // namespace velmoria
