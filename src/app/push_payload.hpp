#pragma once

#include "app/activity_input.hpp"
#include "model/activity_snapshot.hpp"

namespace velmoria::app {

// The state inside an APNs payload: {"aps": {"content-state": {...}, "event": ..., ...}}.
struct PushAps {
    PushEnvelope envelope;
    VelmoriaActivitySnapshot state;

    static constexpr const char* schemaName = "aps";
    static constexpr const char* schemaDescription = "The APNs dictionary of a Live Activity push.";
    template <class Members>
    static void members(Members& m, PushAps& out);
    static bool decode(json::Input& input, PushAps& out) { return json::decodeMembers(input, out); }
};

struct PushPayload {
    PushAps aps;

    static constexpr const char* schemaName = "PushPayload";
    static constexpr const char* schemaDescription = "An APNs payload that updates the Live Activity.";
    template <class Members>
    static void members(Members& m, PushPayload& out);
    static bool decode(json::Input& input, PushPayload& out) { return json::decodeMembers(input, out); }
};

}  // namespace velmoria::app
