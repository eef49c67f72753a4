#include "model/monthly_ranking.hpp"

#include "platform/foundation/hasher.hpp"
#include "platform/json/schema.hpp"

namespace velmoria {

template <class Members>
void VelmoriaMonthlyRanking::members(Members& m, VelmoriaMonthlyRanking& out) {
    m.required("scope", out.scope,
               "The ranking scope; compared with the rank binding and the content state.");
    m.required("month", out.month, "The ranking month as text; compared with the rank binding.");
    m.required("season", out.season, "The season number; shown only when at least 1.");
    m.required("rank", out.rank, "The player's rank; shown only from 1 to 100.");
    m.required("score", out.score, "The player's score.");
    m.required("previousRank", out.previousRank, "Rank of the neighbour just ahead.");
    m.required("previousScore", out.previousScore, "Score of the neighbour just ahead.");
    m.required("nextRank", out.nextRank, "Rank of the neighbour just behind.");
    m.required("nextScore", out.nextScore, "Score of the neighbour just behind.");
    m.required("updatedAt", out.updatedAt,
               "When the standing was computed, in whole seconds since 1970-01-01T00:00:00Z.");
}
JSON_MEMBERS_INSTANTIATE(VelmoriaMonthlyRanking)

void VelmoriaMonthlyRanking::encode(json::Writer& w) const {
    w.beginObject()
        .member("scope", scope)
        .member("month", month)
        .member("season", season)
        .member("rank", rank)
        .member("score", score)
        .member("previousRank", previousRank)
        .member("previousScore", previousScore)
        .member("nextRank", nextRank)
        .member("nextScore", nextScore)
        .member("updatedAt", updatedAt)
        .endObject();
}

std::size_t VelmoriaMonthlyRanking::hashValue() const {
    return foundation::Hasher()
        .combine(scope)
        .combine(month)
        .combine(season)
        .combine(rank)
        .combine(score)
        .combine(previousRank)
        .combine(previousScore)
        .combine(nextRank)
        .combine(nextScore)
        .combine(updatedAt)
        .finalize();
}

}  // namespace velmoria
