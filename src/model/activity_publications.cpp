#include "model/activity_publications.hpp"

#include "platform/json/schema.hpp"

namespace velmoria {

template <class Members>
void VelmoriaActivityPublications::members(Members& m, VelmoriaActivityPublications& out) {
    m.required("rounds", out.rounds, "Round names to values.");
    m.optional("lastInstallation", out.lastInstallation, "The last installation.");
    m.required("visibleRounds", out.visibleRounds, "Visible round names to values.");
}
JSON_MEMBERS_INSTANTIATE(VelmoriaActivityPublications)

void VelmoriaActivityPublications::encode(json::Writer& w) const {
    w.beginObject()
        .member("rounds", rounds)
        .member("lastInstallation", lastInstallation)
        .member("visibleRounds", visibleRounds)
        .endObject();
}

}  // namespace velmoria
