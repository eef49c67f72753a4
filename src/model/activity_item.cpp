#include "model/activity_item.hpp"

#include <charconv>

#include "platform/foundation/hasher.hpp"
#include "platform/json/schema.hpp"

namespace velmoria {

char* writeItemKey(char* out, std::int64_t rawKind, std::int64_t roundId) {
    char* end = std::to_chars(out, out + 20, rawKind).ptr;
    *end++ = ':';
    return std::to_chars(end, out + kItemKeyCapacity, roundId).ptr;
}

std::string VelmoriaActivityItem::itemKey() const {
    char text[kItemKeyCapacity];
    return std::string(text, writeItemKey(text, rawValue(kind), roundId));
}

template <class Members>
void VelmoriaActivityItem::members(Members& m, VelmoriaActivityItem& out) {
    m.required("kind", out.kind, "Which event this is, as its raw value.");
    m.required("roundId", out.roundId, "The event's round.");
    m.required("endsAt", out.endsAt, "When the event ends, in whole seconds since 1970-01-01T00:00:00Z.");
    m.required("value", out.value, "The event's progress count.");
    m.required("target", out.target, "The count that completes the event.");
    m.optional("monthly", out.monthly, "The monthly ranking; present for monthly-ranking items.");
    m.optional("construction", out.construction, "The construction; present for early-construction items.");
}
JSON_MEMBERS_INSTANTIATE(VelmoriaActivityItem)

void VelmoriaActivityItem::encode(json::Writer& w) const {
    w.beginObject()
        .member("kind", kind)
        .member("roundId", roundId)
        .member("endsAt", endsAt)
        .member("value", value)
        .member("target", target)
        .member("monthly", monthly)
        .member("construction", construction)
        .endObject();
}

std::size_t VelmoriaActivityItem::hashValue() const {
    return foundation::Hasher()
        .combine(rawValue(kind))
        .combine(roundId)
        .combine(endsAt)
        .combine(value)
        .combine(target)
        .combine(monthly)
        .combine(construction)
        .finalize();
}

}  // namespace velmoria
