#include "secondary/activity_row.hpp"

#include <string>
#include <utility>

#include "pieces/countdown.hpp"
#include "platform/ui/ui.hpp"
#include "secondary/kind_unit.hpp"
#include "secondary/progress_text.hpp"
#include "surfaces/kind_icon.hpp"
#include "surfaces/kind_presentation.hpp"

namespace velmoria {

ui::View activityRow(const VelmoriaActivityItem& item, const std::vector<VelmoriaActivityItem>& items) {
    using namespace ui;
    std::vector<std::pair<std::string, View>> parts;
    // Keyed alike: the same kind and round, which is what the key "<raw kind>:<roundId>" spells.
    const bool first = !items.empty() && rawValue(item.kind) == rawValue(items.front().kind) &&
                       item.roundId == items.front().roundId;
    if (!first) {
        parts.emplace_back("divider", Rectangle().fill(Color::white.withOpacity(0.14)).frame({.width = 1}));
    }
    const View texts = VStack({.alignment = HorizontalAlignment::leading, .spacing = 1},
                              Text::verbatim(title(item.kind)).font(Font::system(11, Font::Weight::bold)),
                              Text::verbatim(progressText(item) + " " + kindUnit(item.kind))
                                  .font(Font::system(10, Font::Weight::medium).monospacedDigit())
                                  .foregroundStyle(Color::white.withOpacity(0.88)))
                           .lineLimit(1)
                           .minimumScaleFactor(0.74)
                           .frame({.maxWidth = infinity, .alignment = Alignment::leading()});
    parts.emplace_back(
        "cell", HStack({.alignment = VerticalAlignment::center, .spacing = 4}, KindIcon{item.kind, 19}, texts,
                       Countdown{item, 12, 46, Alignment::trailing()})
                    .padding(Edges::horizontal, 5)
                    .accessibilityElement(AccessibilityChildren::combine));
    // The divider and the cell sit side by side in the row itself, as the parts of a view builder do.
    return ForEach(
        parts, [](const auto& part) { return part.first; }, [](const auto& part) { return part.second; });
}

}  // namespace velmoria
