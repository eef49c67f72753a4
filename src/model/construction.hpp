#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/json/decoder.hpp"
#include "platform/json/writer.hpp"

namespace velmoria {

// The progress of the home restoration.
struct VelmoriaConstruction {
    std::string scope;
    std::int64_t chapter = 0;
    std::int64_t template_ = 0;  // JSON "template"
    std::int64_t completed = 0;
    std::int64_t total = 0;
    std::int64_t stars = 0;
    std::int64_t nextCost = 0;
    std::string nextTask;

    // completed / total, 0 when total < 1; not clamped.
    double progress() const;
    bool isReady() const { return stars >= nextCost; }
    // nextCost − stars when positive, else 0; saturates at the largest Int64 rather than overflow.
    std::int64_t missingStars() const;

    static constexpr const char* schemaName = "VelmoriaConstruction";
    static constexpr const char* schemaDescription =
        "The progress of the home restoration, carried by early-construction items.";
    // The JSON members, in declaration order: they drive both decoding and the schema.
    template <class Members>
    static void members(Members& m, VelmoriaConstruction& out);
    static bool decode(json::Input& input, VelmoriaConstruction& out) {
        return json::decodeMembers(input, out);
    }
    void encode(json::Writer& writer) const;
    std::size_t hashValue() const;
    friend bool operator==(const VelmoriaConstruction&, const VelmoriaConstruction&) = default;
};

}  // namespace velmoria
