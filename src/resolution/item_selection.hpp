#pragma once

#include <optional>
#include <string>

#include "model/activity_snapshot.hpp"
#include "platform/foundation/date.hpp"

namespace velmoria {

// Whether the payload that the item's kind needs can be shown.
bool isDisplayable(const VelmoriaActivityItem& item);

// Whether a comes before b: other kinds before the monthly ranking, sooner end first, the
// primary key first, then the kinds' declaration order.
bool displayOrder(const VelmoriaActivityItem& a, const VelmoriaActivityItem& b,
                  const std::optional<std::string>& primaryKey);

// The item key of the snapshot's first item, before anything is dropped.
std::optional<std::string> primaryKey(const VelmoriaActivitySnapshot& resolved);

// The items to show at `now`, in display order; the other fields pass through.
VelmoriaActivitySnapshot selectVisible(foundation::Date now, const std::optional<std::string>& primaryKey,
                                       const VelmoriaActivitySnapshot& resolved);
// The same, moving the shown items and fields out of `resolved`, which is left valid but unspecified.
VelmoriaActivitySnapshot selectVisible(foundation::Date now, const std::optional<std::string>& primaryKey,
                                       VelmoriaActivitySnapshot&& resolved);

}  // namespace velmoria
