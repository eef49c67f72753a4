#include "platform/ui/layout/layout_engine_internal.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/layout/frame_proposals.hpp"
#include "platform/ui/layout/layout_alignment.hpp"
#include "platform/ui/modifier.hpp"

namespace ui::detail {

namespace {

// One axis of a flexible frame: the child's length, the length the frame was offered, and the bounds.
double flexibleLength(double child, ProposedDimension offered, std::optional<double> least,
                      std::optional<double> most) {
    if (!least && !most) return child;
    const double p = offered.valueOr(child);
    if (least && most) return std::clamp(p, *least, std::max(*least, *most));
    if (least) return std::max(*least, std::min(child, p));
    return std::min(*most, std::max(child, p));
}

}  // namespace

Arrangement Engine::arrange(Element* e, ProposedSize p) {
    Arrangement a;
    switch (e->kind) {
        case ElementKind::stack:
            return arrangeStack(e, p);
        case ElementKind::component:
        case ElementKind::clip:
        case ElementKind::rotation: {
            a.proposals = {p};
            a.size = size(e->children[0], p);
            a.offsets = {Point{}};
            return a;
        }
        case ElementKind::frame: {
            const auto* f = e->modifier->as<FrameModifier>();
            // A negative length means nothing; the frame is then empty along that axis.
            const std::optional<double> width =
                f->width ? std::optional(std::max(0.0, *f->width)) : std::nullopt;
            const std::optional<double> height =
                f->height ? std::optional(std::max(0.0, *f->height)) : std::nullopt;
            const ProposedSize q{width ? ProposedDimension::length(*width) : p.width,
                                 height ? ProposedDimension::length(*height) : p.height};
            const Size child = size(e->children[0], q);
            a.size = Size{width.value_or(child.width), height.value_or(child.height)};
            a.proposals = {q};
            a.offsets = {align(f->alignment, rtl(e), a.size, child)};
            return a;
        }
        case ElementKind::flexibleFrame: {
            const auto* f = e->modifier->as<FlexibleFrameModifier>();
            const ProposedSize q{flexibleProposal(p.width, f->minWidth, f->idealWidth, f->maxWidth),
                                 flexibleProposal(p.height, f->minHeight, f->idealHeight, f->maxHeight)};
            const Size child = size(e->children[0], q);
            a.size = Size{flexibleLength(child.width, p.width, f->minWidth, f->maxWidth),
                          flexibleLength(child.height, p.height, f->minHeight, f->maxHeight)};
            a.proposals = {q};
            a.offsets = {align(f->alignment, rtl(e), a.size, child)};
            return a;
        }
        case ElementKind::padding: {
            const auto* pad = e->modifier->as<PaddingModifier>();
            auto amount = [&](Edges edge) { return pad->edges.contains(edge) ? pad->length : 0.0; };
            const double top = amount(Edges::top);
            const double bottom = amount(Edges::bottom);
            const double leading = amount(Edges::leading);
            const double trailing = amount(Edges::trailing);
            const ProposedSize q{inset(p.width, leading + trailing), inset(p.height, top + bottom)};
            const Size child = size(e->children[0], q);
            a.size = Size{child.width + leading + trailing, child.height + top + bottom};
            a.proposals = {q};
            a.offsets = {Point{rtl(e) ? trailing : leading, top}};
            return a;
        }
        case ElementKind::aspectRatio: {
            const auto* m = e->modifier->as<AspectRatioModifier>();
            double ratio = 0;
            if (m->ratio) {
                ratio = *m->ratio;
            } else {
                const Size ideal = size(e->children[0], ProposedSize::unspecified());
                if (ideal.width > 0 && ideal.height > 0) ratio = ideal.width / ideal.height;
            }
            ProposedSize q = p;
            if (ratio > 0 && std::isfinite(ratio)) {
                const bool fit = m->contentMode == ContentMode::fit;
                const std::optional<double> w = p.width.value();
                const std::optional<double> h = p.height.value();
                Size s;
                if (!w && !h) {
                    const Size ideal = size(e->children[0], ProposedSize::unspecified());
                    s = Size{ideal.height * ratio, ideal.height};
                } else if (!w || (fit ? std::isinf(*w) : false)) {
                    s = Size{*h * ratio, *h};
                } else if (!h || (fit ? std::isinf(*h) : false)) {
                    s = Size{*w, *w / ratio};
                } else {
                    // Fit: the largest such size inside the offer; fill: the smallest that covers it.
                    const bool wider = *w / *h > ratio;
                    if (wider == fit) {
                        s = Size{*h * ratio, *h};
                    } else {
                        s = Size{*w, *w / ratio};
                    }
                }
                q = ProposedSize::exactly(s);
            }
            const Size child = size(e->children[0], q);
            a.size = child;
            a.proposals = {q};
            a.offsets = {Point{}};
            return a;
        }
        case ElementKind::background:
        case ElementKind::overlay:
        case ElementKind::mask: {
            const Size content = size(e->children[0], p);
            const ProposedSize q = ProposedSize::exactly(content);
            const Size attached = size(e->children[1], q);
            Alignment alignment = Alignment::center();
            if (const auto* b = e->modifier->as<BackgroundModifier>()) alignment = b->alignment;
            if (const auto* o = e->modifier->as<OverlayModifier>()) alignment = o->alignment;
            if (const auto* mk = e->modifier->as<MaskModifier>()) alignment = mk->alignment;
            a.size = content;
            a.proposals = {p, q};
            a.offsets = {Point{}, align(alignment, rtl(e), content, attached)};
            return a;
        }
        default:
            a.size = measure(e, p);
            return a;
    }
}

}  // namespace ui::detail
