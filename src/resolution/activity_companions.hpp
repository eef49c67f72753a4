#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/activity_item.hpp"

namespace velmoria {

// The companion file that the game leaves in the shared application-group container: the events
// that run beside a monthly ranking push. Read only, afresh on every call.
struct VelmoriaActivityCompanions {
    VelmoriaActivityCompanions() = delete;

    struct Record {
        std::string id;
        std::vector<VelmoriaActivityItem> items;

        static constexpr const char* schemaName = "VelmoriaActivityCompanions.Record";
        static constexpr const char* schemaDescription =
            "The companion file monthly-companions.json in the application-group container.";
        template <class Members>
        static void members(Members& m, Record& out);
        static bool decode(json::Input& input, Record& out) { return json::decodeMembers(input, out); }
        void encode(json::Writer& writer) const;
        friend bool operator==(const Record&, const Record&) = default;
    };

    static constexpr const char* groupKey = "VelmoriaLiveActivityGroup";
    static constexpr const char* fileName = "monthly-companions.json";
    // Far above any real companion file; a larger one is treated as unreadable.
    static constexpr std::size_t maxFileSize = std::size_t{1} << 20;

    // The file's location in the group container, or none without a group or container.
    static std::optional<std::filesystem::path> companionFileURL();

    // The file's items when it names this activity; otherwise the initial companions (or none).
    static std::vector<VelmoriaActivityItem> loadCompanions(
        const std::string& activityID,
        const std::optional<std::vector<VelmoriaActivityItem>>& initialCompanions);
};

}  // namespace velmoria
