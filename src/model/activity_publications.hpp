#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/json/decoder.hpp"
#include "platform/json/writer.hpp"

namespace velmoria {

// A record the extension can code and compare but never uses.
struct VelmoriaActivityPublications {
    std::map<std::string, std::string> rounds;
    std::optional<std::string> lastInstallation;
    std::map<std::string, std::string> visibleRounds;

    static constexpr const char* schemaName = "VelmoriaActivityPublications";
    static constexpr const char* schemaDescription =
        "Publication rounds; coded but never used by the extension.";
    // The JSON members, in declaration order: they drive both decoding and the schema.
    template <class Members>
    static void members(Members& m, VelmoriaActivityPublications& out);
    static bool decode(json::Input& input, VelmoriaActivityPublications& out) {
        return json::decodeMembers(input, out);
    }
    void encode(json::Writer& writer) const;
    friend bool operator==(const VelmoriaActivityPublications&,
                           const VelmoriaActivityPublications&) = default;
};

}  // namespace velmoria
