#include "model/rank_binding.hpp"

#include "platform/foundation/hasher.hpp"
#include "platform/json/schema.hpp"

namespace velmoria {

template <class Members>
void VelmoriaRankBinding::members(Members& m, VelmoriaRankBinding& out) {
    m.required("scope", out.scope,
               "The ranking scope; a rank push's monthlyScope and monthly scope must equal it.");
    m.required("month", out.month, "The ranking month; the monthly payload's month must equal it.");
    m.required("season", out.season, "The season; the monthly payload's season must equal it.");
    m.required("companionEnds", out.companionEnds, "Carried and compared; nothing reads it.");
}
JSON_MEMBERS_INSTANTIATE(VelmoriaRankBinding)

void VelmoriaRankBinding::encode(json::Writer& w) const {
    w.beginObject()
        .member("scope", scope)
        .member("month", month)
        .member("season", season)
        .member("companionEnds", companionEnds)
        .endObject();
}

std::size_t VelmoriaRankBinding::hashValue() const {
    return foundation::Hasher()
        .combine(scope)
        .combine(month)
        .combine(season)
        .combine(companionEnds)
        .finalize();
}

}  // namespace velmoria
