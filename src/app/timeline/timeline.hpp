#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "app/rendering/selection_summary.hpp"

namespace velmoria::app {

// The selection from one instant on, as views into the resolved snapshot's items. Valid only
// while the visitor that receives it runs.
struct TimelineInstant {
    foundation::Date at;
    // The selected items in display order, as at most two runs (normal mode: the other kinds, then
    // the monthly rankings).
    std::span<const VelmoriaActivityItem* const> runs[2];

    std::size_t size() const { return runs[0].size() + runs[1].size(); }
    const VelmoriaActivityItem* main() const;
    // Calls f on every selected item after the main one, in display order.
    template <class F>
    void forEachOther(F&& f) const {
        bool first = true;
        for (const auto& run : runs) {
            for (const VelmoriaActivityItem* item : run) {
                if (!first) f(*item);
                first = false;
            }
        }
    }
};

// Calls `visit` with the selection at `from`, then at every later end of an item up to and
// including `to` where the selection differs from the one before, in time order. Items leave the
// selection exactly at their end. Takes O(n log n) time and O(n) memory for n items, whatever
// the number of instants.
void forEachInstant(const VelmoriaActivitySnapshot& resolved, foundation::Date from, foundation::Date to,
                    const std::function<void(const TimelineInstant&)>& visit);

// The instant's keys and deep links.
SelectionSummary summarize(const TimelineInstant& instant);

// All instants of forEachInstant, each with its whole selection: for short timelines.
std::vector<SelectionSummary> selectionTimeline(const VelmoriaActivitySnapshot& resolved,
                                                foundation::Date from, foundation::Date to);

// The latest end among the resolved items, or `from` when there are none.
foundation::Date lastEnd(const VelmoriaActivitySnapshot& resolved, foundation::Date from);

}  // namespace velmoria::app
