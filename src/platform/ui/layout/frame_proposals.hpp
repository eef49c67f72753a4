#pragma once

// Internal to the layout engine: what padding and a flexible frame offer their child.

#include <algorithm>
#include <optional>

#include "platform/ui/layout/proposed_size.hpp"

namespace ui::detail {

inline ProposedDimension inset(ProposedDimension p, double amount) {
    if (!p.isFinite()) return p;
    return ProposedDimension::length(std::max(0.0, *p.value() - amount));
}

// What a flexible frame offers its child: the ideal when offered nothing, clamped into the bounds.
inline ProposedDimension flexibleProposal(ProposedDimension offered, std::optional<double> least,
                                          std::optional<double> ideal, std::optional<double> most) {
    if (offered.isUnspecified()) {
        return ideal ? ProposedDimension::length(*ideal) : offered;
    }
    double v = *offered.value();
    if (least) v = std::max(v, *least);
    if (most) v = std::min(v, *most);
    return ProposedDimension::length(v);
}

}  // namespace ui::detail
