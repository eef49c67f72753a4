#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/activity_attributes.hpp"
#include "platform/json/document.hpp"
#include "platform/json/known_members.hpp"
#include "platform/json/result.hpp"

namespace velmoria::app {

// The attributes type a push-to-start payload must name: the extension's own.
inline constexpr std::string_view kAttributesType = "VelmoriaActivityAttributes";

// Relevance scores beyond this are warned of (the evidence gives no range).
inline constexpr double kRelevanceScoreMax = 100;

enum class PushEvent { start, update, end };

const char* toString(PushEvent event);

// Something about a push's optional members that the phone would not read as meant.
struct PushWarning {
    std::string kind;  // "malformedAlert", "malformedRelevanceScore", "malformedStaleDate", ...
    std::string detail;
};

// One Live Activity push, {"aps": {"event": ..., "timestamp": ..., "content-state": {...}, ...}}, read
// as the phone reads it. The content state and, for a start push, the attributes decode on their
// own: a push whose content state fails still has its envelope.
struct PushPayload {
    std::optional<std::string> eventName;  // as written
    std::optional<PushEvent> event;        // absent when missing or none of the three
    std::optional<std::int64_t> timestamp;
    std::optional<std::int64_t> staleDate;      // absent also when malformed (see warnings)
    std::optional<std::int64_t> dismissalDate;  // likewise
    std::optional<std::string> attributesType;
    // The payload's size as sent with no white space between its tokens.
    std::size_t bytes = 0;

    std::optional<VelmoriaActivitySnapshot> state;
    std::optional<json::DecodingError> stateError;  // paths begin with "aps.content-state"
    // Only read for a start push.
    std::optional<VelmoriaActivityAttributes> attributes;
    std::optional<json::DecodingError> attributesError;  // paths begin with "aps.attributes"

    std::vector<PushWarning> warnings;

    // Why the push starts nothing, for a start push: no attributes, the wrong attributes type, or
    // attributes that do not decode.
    std::optional<json::DecodingError> startError() const;
};

// Fails only when the text is not JSON, is not an object, has no "aps" object, or its event or
// timestamp has the wrong type; everything else is kept in the payload.
json::Result<PushPayload> readPushPayload(std::string_view bytes);

// The members of the push's "aps" that neither the phone nor APNs reads.
std::vector<json::UnknownMember> unknownPushMembers(const json::Value& root);

// The JSON Schema of what readPushPayload reads and check accepts: written from its member lists.
std::string pushPayloadSchema(std::string_view id, std::string_view description);

}  // namespace velmoria::app
