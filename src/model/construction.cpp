#include "model/construction.hpp"

#include <limits>

#include "platform/foundation/hasher.hpp"
#include "platform/json/schema.hpp"

namespace velmoria {

double VelmoriaConstruction::progress() const {
    if (total < 1) return 0;
    return static_cast<double>(completed) / static_cast<double>(total);
}

std::int64_t VelmoriaConstruction::missingStars() const {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(nextCost, stars, &difference)) {
        // Overflow only happens with the operands far apart: positive means a huge shortfall.
        return nextCost > stars ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    return difference > 0 ? difference : 0;
}

template <class Members>
void VelmoriaConstruction::members(Members& m, VelmoriaConstruction& out) {
    m.required("scope", out.scope, "The construction context; an item whose scope is empty is never shown.");
    m.required("chapter", out.chapter, "The restoration chapter; only chapters 1 and 2 are shown.");
    m.required("template", out.template_, "The template number; picks the artwork.");
    m.required("completed", out.completed, "Repairs completed in the chapter.");
    m.required("total", out.total, "Repairs in the chapter.");
    m.required("stars", out.stars, "Stars the player has available.");
    m.required("nextCost", out.nextCost, "Stars the next repair costs.");
    m.required("nextTask", out.nextTask, "Title of the next repair.");
}
JSON_MEMBERS_INSTANTIATE(VelmoriaConstruction)

void VelmoriaConstruction::encode(json::Writer& w) const {
    w.beginObject()
        .member("scope", scope)
        .member("chapter", chapter)
        .member("template", template_)
        .member("completed", completed)
        .member("total", total)
        .member("stars", stars)
        .member("nextCost", nextCost)
        .member("nextTask", nextTask)
        .endObject();
}

std::size_t VelmoriaConstruction::hashValue() const {
    return foundation::Hasher()
        .combine(scope)
        .combine(chapter)
        .combine(template_)
        .combine(completed)
        .combine(total)
        .combine(stars)
        .combine(nextCost)
        .combine(nextTask)
        .finalize();
}

}  // namespace velmoria
