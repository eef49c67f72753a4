#include "app/push_payload.hpp"

#include "platform/json/schema.hpp"

namespace velmoria::app {

template <class Members>
void PushAps::members(Members& m, PushAps& out) {
    m.optional("event", out.envelope.event, "start, update or end; check warns when missing or another.");
    m.optional("timestamp", out.envelope.timestamp,
               "When the push was sent, in seconds since 1970; the phone drops pushes without one.");
    m.optional("stale-date", out.envelope.staleDate, "When the content turns stale, in seconds since 1970.");
    m.optional("dismissal-date", out.envelope.dismissalDate,
               "When an ended activity leaves the lock screen, in seconds since 1970.");
    m.required("content-state", out.state, "The content state.");
}
JSON_MEMBERS_INSTANTIATE(PushAps)

template <class Members>
void PushPayload::members(Members& m, PushPayload& out) {
    m.required("aps", out.aps, "The APNs dictionary.");
}
JSON_MEMBERS_INSTANTIATE(PushPayload)

}  // namespace velmoria::app
