#include "platform/ui/layout/layout_engine_internal.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <optional>

#include "platform/ui/layout/layout_alignment.hpp"
#include "platform/ui/layout/small_vector.hpp"
#include "platform/ui/paint/symbols.hpp"
#include "platform/ui/view_node.hpp"

namespace ui::detail {

Arrangement Engine::arrangeStack(Element* e, ProposedSize p) {
    const auto* stack = e->view.as<StackNode>();
    const StackAxis axis = stack ? stack->axis : StackAxis::vertical;
    const Alignment alignment = stack ? stack->alignment : Alignment::center();
    const bool horizontal = axis == StackAxis::horizontal;
    const ProposedDimension along = horizontal ? p.width : p.height;
    const ProposedDimension across = horizontal ? p.height : p.width;
    auto proposal = [&](ProposedDimension a1) {
        return horizontal ? ProposedSize{a1, across} : ProposedSize{across, a1};
    };
    if (e->pending) {
        // What each child is first asked below.
        if (axis == StackAxis::depth) {
            const std::array<ProposedSize, 1> first{p};
            buildPending(e, first);
        } else if (along.isUnspecified()) {
            const std::array<ProposedSize, 1> first{proposal(ProposedDimension::unspecified())};
            buildPending(e, first);
        } else {
            const std::array<ProposedSize, 2> first{proposal(ProposedDimension::zero()),
                                                    proposal(ProposedDimension::infinity())};
            buildPending(e, first, along.isFinite());
        }
    }
    const std::size_t n = e->children.size();
    Arrangement a;
    a.proposals.resize(n);
    a.offsets.resize(n);
    SmallVector<Size, 4> sizes(n);

    if (axis == StackAxis::depth) {
        for (std::size_t i = 0; i < n; ++i) {
            a.proposals[i] = p;
            sizes[i] = size(e->children[i], p);
            a.size.width = std::max(a.size.width, sizes[i].width);
            a.size.height = std::max(a.size.height, sizes[i].height);
        }
        for (std::size_t i = 0; i < n; ++i) a.offsets[i] = align(alignment, rtl(e), a.size, sizes[i]);
        return a;
    }

    // Between two children: the stack's spacing when it has one; by default 8, but nothing on either
    // side of a spacer, whose least length stands for the gap. Found once every child has been sized
    // at least once: a stand-in learns whether it is a spacer when it is first built.
    SmallVector<double, 4> gaps(n, 0);
    double totalSpacing = 0;
    auto spaceOut = [&] {
        for (std::size_t i = 1; i < n; ++i) {
            if (stack && stack->spacing) {
                gaps[i] = *stack->spacing;
            } else if (!isSpacer(e->children[i - 1]) && !isSpacer(e->children[i])) {
                gaps[i] = kDefaultStackSpacing;
            }
        }
        totalSpacing = std::accumulate(gaps.begin(), gaps.end(), 0.0);
    };
    auto lengthAlong = [&](Size s) { return horizontal ? s.width : s.height; };

    if (along.isUnspecified()) {
        for (std::size_t i = 0; i < n; ++i) {
            a.proposals[i] = proposal(ProposedDimension::unspecified());
            sizes[i] = size(e->children[i], a.proposals[i]);
        }
        spaceOut();
    } else {
        // Highest priority first, and within one priority least flexible first (what a child can grow
        // by between a zero and an infinite offer). Each is offered an equal part of what is left once
        // the least lengths of all lower-priority children are set aside.
        SmallVector<double, 4> least(n);
        SmallVector<double, 4> flexibility(n);
        SmallVector<double, 4> priority(n);
        const std::array<ProposedSize, 2> extremes{proposal(ProposedDimension::zero()),
                                                   proposal(ProposedDimension::infinity())};
        // Offered a finite length, the stack offers no child infinity: a child's length offered infinity
        // only ranks it, and a length known without measuring will do. Offered infinity, the children
        // are then offered it too, and measured for it.
        const bool ranking = along.isFinite();
        for (std::size_t i = 0; i < n; ++i) {
            sizeAll(e->children[i], extremes, ranking);
            least[i] = lengthAlong(size(e->children[i], proposal(ProposedDimension::zero())));
            const ProposedSize unlimited = proposal(ProposedDimension::infinity());
            const std::optional<double> known =
                ranking ? knownLength(e->children[i], unlimited, axis) : std::nullopt;
            const double most = known ? *known : lengthAlong(size(e->children[i], unlimited));
            flexibility[i] = most - least[i];
            priority[i] = layoutPriority(e->children[i]);
        }
        spaceOut();
        SmallVector<std::size_t, 4> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) {
            if (priority[l] != priority[r]) return priority[l] > priority[r];
            return flexibility[l] < flexibility[r];
        });
        double remaining = *along.value() - totalSpacing;
        double reserved = std::accumulate(least.begin(), least.end(), 0.0);
        for (std::size_t g = 0; g < n;) {
            std::size_t end = g;
            while (end < n && priority[order[end]] == priority[order[g]]) reserved -= least[order[end++]];
            for (std::size_t k = g; k < end; ++k) {
                const std::size_t i = order[k];
                const double share = std::max(0.0, (remaining - reserved) / static_cast<double>(end - k));
                a.proposals[i] = proposal(ProposedDimension::length(share));
                sizes[i] = size(e->children[i], a.proposals[i]);
                remaining -= lengthAlong(sizes[i]);
            }
            g = end;
        }
    }

    double sum = totalSpacing;
    for (const Size& s : sizes) sum += lengthAlong(s);

    if (horizontal) {
        const VerticalAlignment v = alignment.vertical;
        const bool baselines =
            v == VerticalAlignment::firstTextBaseline || v == VerticalAlignment::lastTextBaseline;
        double height = 0;
        SmallVector<double, 4> base(n);
        double above = 0;
        double below = 0;
        for (std::size_t i = 0; i < n; ++i) {
            height = std::max(height, sizes[i].height);
            if (baselines) {
                // A view without text aligns by its bottom.
                base[i] = baseline(e->children[i], a.proposals[i]).value_or(sizes[i].height);
                above = std::max(above, base[i]);
                below = std::max(below, sizes[i].height - base[i]);
            }
        }
        if (baselines) height = above + below;
        a.size = Size{sum, height};
        // Right to left, the first child sits at the right edge.
        double x = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = rtl(e) ? n - 1 - k : k;
            const double y = baselines ? above - base[i] : alignY(v, height, sizes[i].height);
            if (k > 0) x += rtl(e) ? gaps[i + 1] : gaps[i];
            a.offsets[i] = Point{x, y};
            x += sizes[i].width;
        }
    } else {
        double width = 0;
        for (const Size& s : sizes) width = std::max(width, s.width);
        a.size = Size{width, sum};
        double y = 0;
        for (std::size_t i = 0; i < n; ++i) {
            y += gaps[i];
            a.offsets[i] = Point{alignX(alignment.horizontal, rtl(e), width, sizes[i].width), y};
            y += sizes[i].height;
        }
    }
    return a;
}

std::optional<double> Engine::baseline(Element* e, ProposedSize p) {
    switch (e->kind) {
        case ElementKind::text: {
            if (e->string.empty()) return std::nullopt;
            return measuredText(e, p).firstBaseline;
        }
        case ElementKind::stack:
        case ElementKind::component:
        case ElementKind::frame:
        case ElementKind::flexibleFrame:
        case ElementKind::padding:
        case ElementKind::aspectRatio:
        case ElementKind::background:
        case ElementKind::overlay:
        case ElementKind::mask:
        case ElementKind::clip:
        case ElementKind::rotation: {
            const Arrangement a = arrange(e, p);
            // Attached views do not lend their text; a stack takes its first child that has some.
            const std::size_t count = e->kind == ElementKind::stack ? e->children.size() : 1;
            for (std::size_t i = 0; i < count; ++i) {
                if (auto b = baseline(e->children[i], a.proposals[i])) return a.offsets[i].y + *b;
            }
            return std::nullopt;
        }
        case ElementKind::deferred:
            return whileBuilt(e, [&](Element* child) { return baseline(child, p); });
        case ElementKind::symbol: {
            // A symbol sits on the baseline like a letter, unless it is stretched.
            if (!e->symbol || e->view.as<ImageNode>()->resizable) return std::nullopt;
            return symbolMetrics(*e->symbol, e->env->font).baseline;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace ui::detail
