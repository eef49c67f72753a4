#include "platform/ui/layout/layout_engine_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/ui/layout/frame_proposals.hpp"
#include "platform/ui/modifier.hpp"
#include "platform/ui/view_node.hpp"

namespace ui::detail {

namespace {

// A ForEach in a stack with more elements than this has its elements built only while they are
// measured or counted, and for good only when they are drawn.
constexpr std::size_t kDeferredFrom = 16;
// With a way to run jobs side by side, a list at least this long is first measured in parts of about
// kPartLength elements, each part by an engine of its own on whichever thread takes it.
constexpr std::size_t kMeasuredInPartsFrom = 256;
constexpr std::size_t kPartLength = 64;

// Wrappers that hand their offer on to their one child unchanged and take its size.
bool passesOfferOn(ElementKind kind) {
    switch (kind) {
        case ElementKind::component:
        case ElementKind::clip:
        case ElementKind::rotation:
        case ElementKind::background:
        case ElementKind::overlay:
        case ElementKind::mask:
            return true;
        default:
            return false;
    }
}

// Whether the element's size depends on its offer only across `axis`: a frame that sets its length
// along the axis, under wrappers that pass the offer on or take a fixed amount off it (padding).
bool fixedAlong(const Element* e, StackAxis axis) {
    for (;;) {
        if (passesOfferOn(e->kind) || e->kind == ElementKind::padding) {
            e = e->children.front();
            continue;
        }
        switch (e->kind) {
            case ElementKind::frame: {
                const auto* f = e->modifier->as<FrameModifier>();
                if (axis == StackAxis::horizontal ? f->width.has_value() : f->height.has_value()) return true;
                e = e->children.front();
                break;
            }
            default:
                return false;
        }
    }
}

bool isLongForEach(const View& view) {
    const auto* forEach = view.as<ForEachNode>();
    return forEach && forEach->count > kDeferredFrom;
}

}  // namespace

std::vector<Element*> Engine::buildChildren(const std::vector<View>& views, const EnvironmentValues* env,
                                            std::optional<StackAxis> axis,
                                            std::span<const ProposedSize> first, bool ranking) {
    std::vector<Element*> children;
    for (const View& view : views) {
        if (isLongForEach(view)) {
            deferElements(view, env, axis, children, first, ranking);
            continue;
        }
        for (const View& child : layoutChildren({view})) {
            Element* e = build(child, env, axis);
            if (!isEmpty(e)) children.push_back(e);
        }
    }
    return children;
}

// Only the elements' views are made here, to learn which stack children each gives; every child stays
// a stand-in that keeps what it is found to be and the sizes it answers, each time it is built.
void Engine::deferElements(const View& view, const EnvironmentValues* env, std::optional<StackAxis> axis,
                           std::vector<Element*>& children, std::span<const ProposedSize> first,
                           bool ranking) {
    const std::size_t count = view.as<ForEachNode>()->count;
    auto inTurn = [&] { deferRange(view, env, axis, children, first, ranking, 0, count); };
    if (first.empty() || measuresAPart_ || !context_.runJobs || count < kMeasuredInPartsFrom) {
        inTurn();
        return;
    }
    // Each stand-in is built and sized on its own, from the views and environments it was given, none of
    // which changes meanwhile: parts of the list can be measured side by side, each keeping its own
    // texts, and give the same sizes as in turn.
    const std::size_t parts = (count + kPartLength - 1) / kPartLength;
    std::vector<std::unique_ptr<Engine>> engines(parts);
    std::vector<std::vector<Element*>> made(parts);
    const bool ran = context_.runJobs(parts, [&](std::size_t part) {
        auto engine = std::make_unique<Engine>(context_, envs_.front());
        engine->measuresAPart_ = true;
        engine->deferRange(view, env, axis, made[part], first, ranking, count * part / parts,
                           count * (part + 1) / parts);
        engine->keepOnlyStandIns();
        engines[part] = std::move(engine);
    });
    if (!ran) {
        inTurn();
        return;
    }
    for (std::size_t part = 0; part < parts; ++part) {
        children.insert(children.end(), made[part].begin(), made[part].end());
        parts_.push_back(std::move(engines[part]));
    }
}

void Engine::deferRange(const View& view, const EnvironmentValues* env, std::optional<StackAxis> axis,
                        std::vector<Element*>& children, std::span<const ProposedSize> first, bool ranking,
                        std::size_t begin, std::size_t end) {
    const auto* forEach = view.as<ForEachNode>();
    for (std::size_t index = begin; index < end; ++index) {
        std::vector<View> parts = layoutChildren({forEach->element(index)});
        if (!first.empty()) {
            // The stand-ins are sized from these views rather than making them again.
            lastElement_.parts = parts;
            lastElement_.forEach = view;
            lastElement_.index = index;
        }
        for (std::size_t part = 0; part < parts.size(); ++part) {
            if (buildsNothing(parts[part])) continue;
            Element* e = make(ElementKind::deferred, env, view);
            e->axis = axis;
            e->deferred = std::make_unique<Deferred>();
            e->deferred->forEach = forEach;
            e->deferred->index = index;
            e->deferred->part = part;
            children.push_back(e);
            if (!first.empty()) sizeAll(e, first, ranking);
        }
    }
}

// A stack with a long ForEach waits for its first arrangement to build its children, so that each
// element is made once to be both found and sized; anything else builds them at once.
void Engine::buildStackChildren(Element* e, const std::vector<View>& views, const EnvironmentValues* env,
                                std::optional<StackAxis> axis) {
    if (std::any_of(views.begin(), views.end(), isLongForEach)) {
        e->pending = std::make_unique<PendingChildren>(PendingChildren{views, env, axis, arena_});
        return;
    }
    e->children = buildChildren(views, env, axis);
}

void Engine::buildPending(Element* e, std::span<const ProposedSize> first, bool ranking) {
    if (!e->pending) return;
    const std::unique_ptr<PendingChildren> pending = std::move(e->pending);
    const ArenaScope scope(arena_, *pending->arena);
    e->children = buildChildren(pending->views, pending->env, pending->axis, first, ranking);
}

Element* Engine::buildDeferred(Element* e) {
    Deferred& d = *e->deferred;
    // The stand-ins of one element come one after another, and each is built as often as the others:
    // the element's views are made once for all of them. The cache holds the ForEach, so that its
    // node, and what the key points at, outlives the entry.
    if (!lastElement_.forEach.sameNode(e->view) || lastElement_.index != d.index) {
        lastElement_.parts = layoutChildren({d.forEach->element(d.index)});
        lastElement_.forEach = e->view;
        lastElement_.index = d.index;
    }
    // A copy: building it may build a stand-in inside, which takes the cache over.
    const View part = lastElement_.parts.at(d.part);
    ++deferredBuilds_;
    Element* built = build(part, e->env, e->axis);
    if (!d.known) {
        d.spacer = isSpacer(built);
        d.fixedAlong = e->axis && *e->axis != StackAxis::depth && fixedAlong(built, *e->axis);
        d.priority = layoutPriority(built);
        summarize(built, d.elements, d.texts);
        e->priority = d.priority;
        d.known = true;
    }
    return built;
}

void Engine::sizeAll(Element* e, std::span<const ProposedSize> proposals, bool ranking) {
    if (e->kind != ElementKind::deferred) return;
    const std::optional<StackAxis> axis =
        ranking && e->axis && *e->axis != StackAxis::depth ? e->axis : std::optional<StackAxis>();
    auto known = [&](ProposedSize p) {
        if (std::any_of(e->sizes.begin(), e->sizes.end(), [&](const Memo& m) { return m.proposal == p; }))
            return true;
        return axis && knownLength(e, p, *axis).has_value();
    };
    if (std::all_of(proposals.begin(), proposals.end(), known)) return;
    whileBuilt(e, [&](Element* child) {
        for (ProposedSize p : proposals) {
            if (known(p)) continue;
            // Its length offered infinity only ranks it: when that is known without measuring, the
            // child is not measured for it.
            if (axis && (*axis == StackAxis::horizontal ? p.width : p.height).isInfinite()) {
                if (const std::optional<double> length = knownLength(child, p, *axis)) {
                    e->deferred->lengths.emplace_back(p, *length);
                    continue;
                }
            }
            e->sizes.push_back(Memo{p, size(child, p)});
        }
        return 0;
    });
}

// Offered infinity along the axis, some views answer a length that does not depend on what they hold:
// a frame that fixes the length or bounds it from above, and a stack along the axis with a child that
// answers infinity (every other child's length is at least zero, and that child is offered infinity,
// unless one before it already answered infinity). Anything else is measured.
std::optional<double> Engine::knownLength(const Element* e, ProposedSize p, StackAxis axis) const {
    const bool horizontal = axis == StackAxis::horizontal;
    for (const Memo& m : e->sizes) {
        if (m.proposal == p) return horizontal ? m.size.width : m.size.height;
    }
    if (e->deferred) {
        for (const auto& [q, length] : e->deferred->lengths) {
            if (q == p) return length;
        }
    }
    if (!(horizontal ? p.width : p.height).isInfinite()) return std::nullopt;
    if (passesOfferOn(e->kind)) return knownLength(e->children.front(), p, axis);
    switch (e->kind) {
        case ElementKind::padding: {
            const auto* pad = e->modifier->as<PaddingModifier>();
            auto amount = [&](Edges edge) { return pad->edges.contains(edge) ? pad->length : 0.0; };
            const double before = amount(horizontal ? Edges::leading : Edges::top);
            const double after = amount(horizontal ? Edges::trailing : Edges::bottom);
            const ProposedSize q{inset(p.width, amount(Edges::leading) + amount(Edges::trailing)),
                                 inset(p.height, amount(Edges::top) + amount(Edges::bottom))};
            const std::optional<double> inner = knownLength(e->children.front(), q, axis);
            if (!inner) return std::nullopt;
            return *inner + before + after;
        }
        case ElementKind::frame: {
            const auto* f = e->modifier->as<FrameModifier>();
            const std::optional<double> fixed = horizontal ? f->width : f->height;
            if (fixed) return std::max(0.0, *fixed);
            const ProposedSize q{f->width ? ProposedDimension::length(std::max(0.0, *f->width)) : p.width,
                                 f->height ? ProposedDimension::length(std::max(0.0, *f->height)) : p.height};
            return knownLength(e->children.front(), q, axis);
        }
        case ElementKind::flexibleFrame: {
            const auto* f = e->modifier->as<FlexibleFrameModifier>();
            const std::optional<double> least = horizontal ? f->minWidth : f->minHeight;
            const std::optional<double> most = horizontal ? f->maxWidth : f->maxHeight;
            // flexibleLength with an infinite offer: clamped to the bounds, or the most it may be.
            if (most) return least ? std::max(*least, *most) : *most;
            const ProposedSize q{flexibleProposal(p.width, f->minWidth, f->idealWidth, f->maxWidth),
                                 flexibleProposal(p.height, f->minHeight, f->idealHeight, f->maxHeight)};
            const std::optional<double> inner = knownLength(e->children.front(), q, axis);
            if (!inner) return std::nullopt;
            return least ? std::max(*least, *inner) : *inner;
        }
        case ElementKind::stack: {
            const auto* stack = e->view.as<StackNode>();
            const StackAxis own = stack ? stack->axis : StackAxis::vertical;
            if (own != axis || e->pending || e->children.empty()) return std::nullopt;
            const ProposedSize zero = horizontal ? ProposedSize{ProposedDimension::zero(), p.height}
                                                 : ProposedSize{p.width, ProposedDimension::zero()};
            bool unbounded = false;
            for (const Element* child : e->children) {
                // What it sets aside for each child must be finite for the first offer to be infinite.
                const std::optional<double> least = knownLength(child, zero, axis);
                if (!least || !std::isfinite(*least)) return std::nullopt;
                const std::optional<double> most = knownLength(child, p, axis);
                unbounded = unbounded || (most && std::isinf(*most) && *most > 0);
            }
            if (unbounded) return std::numeric_limits<double>::infinity();
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace ui::detail
