#include "surfaces/island_bottom.hpp"

#include <utility>
#include <vector>

#include "construction/construction_island_details.hpp"
#include "monthly/monthly_island_details.hpp"
#include "pieces/progress_chips.hpp"
#include "secondary/secondary_activity_stack.hpp"
#include "surfaces/kind_presentation.hpp"

namespace velmoria {

ui::View IslandBottom::body() const {
    using namespace ui;
    if (!main) return EmptyView();
    if (main->kind == VelmoriaActivityKind::earlyConstruction && main->construction) {
        return ConstructionIslandDetails{*main->construction};
    }
    if (main->kind == VelmoriaActivityKind::monthlyRanking && main->monthly) {
        return MonthlyIslandDetails{*main, *main->monthly};
    }
    std::vector<VelmoriaActivityItem> others;
    if (!selected.items.empty()) others.assign(selected.items.begin() + 1, selected.items.end());
    return VStack({.alignment = HorizontalAlignment::leading, .spacing = 5},
                  Text::verbatim(title(main->kind)).font(Font::headline()).lineLimit(1),
                  ProgressChips{*main, false}, SecondaryActivityStack{std::move(others), true})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .foregroundStyle(Color::white);
}

void IslandBottom::describe(ui::ComponentFields& fields) const {
    if (main) fields.add("main", main->itemKey());
    fields.add("selected", static_cast<std::int64_t>(selected.items.size()));
}

}  // namespace velmoria
