#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/activity_attributes.hpp"
#include "model/activity_snapshot.hpp"

namespace velmoria {

// The candidates for display: an ordinary state as it is; a rank push rebuilt from its
// companions and the monthly item that matches the activity's rank binding. Taken by value: a
// caller done with the state moves it in and nothing is copied.
VelmoriaActivitySnapshot resolveSnapshot(VelmoriaActivitySnapshot state, const std::string& activityID,
                                         const VelmoriaActivityAttributes& attributes);

VelmoriaActivitySnapshot mergeRankPush(const std::optional<VelmoriaRankBinding>& binding,
                                       std::vector<VelmoriaActivityItem> companions,
                                       VelmoriaActivitySnapshot state);

}  // namespace velmoria
