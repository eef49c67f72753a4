#include "model/activity_attributes.hpp"

#include "platform/foundation/hasher.hpp"
#include "platform/json/schema.hpp"

namespace velmoria {

template <class Members>
void VelmoriaActivityAttributes::members(Members& m, VelmoriaActivityAttributes& out) {
    m.required("game", out.game, "The game; carried, nothing reads it.");
    m.optional("rankBinding", out.rankBinding,
               "The monthly ranking the activity was started for; without it a rank push keeps only its "
               "companions.");
    // A plain list: unlike the content state's items, one unknown kind fails the whole record.
    m.optional("initialCompanions", out.initialCompanions,
               "Companion items given at start, used when the companion file cannot supply them. A plain "
               "list: an element of a kind that has no case fails the attributes.");
}
JSON_MEMBERS_INSTANTIATE(VelmoriaActivityAttributes)

void VelmoriaActivityAttributes::encode(json::Writer& w) const {
    w.beginObject()
        .member("game", game)
        .member("rankBinding", rankBinding)
        .member("initialCompanions", initialCompanions)
        .endObject();
}

std::size_t VelmoriaActivityAttributes::hashValue() const {
    return foundation::Hasher().combine(game).combine(rankBinding).combine(initialCompanions).finalize();
}

}  // namespace velmoria
