#pragma once

// Internal to the layout engine: the engine that builds, measures and places the elements of one layout.
// Its member functions are defined in the layout_*.cpp files by what they are for: stacks, texts, long
// lists and so on.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ui/environment.hpp"
#include "platform/ui/layout/layout_element.hpp"
#include "platform/ui/layout/layout_engine.hpp"
#include "platform/ui/layout/layout_node.hpp"
#include "platform/ui/layout/proposed_size.hpp"
#include "platform/ui/layout/small_vector.hpp"
#include "platform/ui/text/text_engine.hpp"
#include "platform/ui/view.hpp"

namespace ui::detail {

// Ink may reach a little past a frame (glyph overhang, stroke halves, antialiasing): a child counts
// as out of sight only this far past the visible area.
constexpr double kCullingMargin = 64;

struct Arrangement {
    Size size;
    SmallVector<ProposedSize, 2> proposals;  // per child
    SmallVector<Point, 2> offsets;           // per child, from this element's origin
};

class Engine {
  public:
    Engine(const LayoutContext& context, const EnvironmentValues& environment) : context_(context) {
        envs_.push_back(environment);
    }

    Element* build(const View& view) { return build(view, &envs_.front(), std::nullopt); }

    Size size(Element* e, ProposedSize p) {
        for (const Memo& m : e->sizes) {
            if (m.proposal == p) return m.size;
        }
        if (e->kind == ElementKind::deferred && e->deferred->fixedAlong) {
            const bool horizontal = *e->axis == StackAxis::horizontal;
            for (const Memo& m : e->sizes) {
                if (horizontal ? m.proposal.height == p.height : m.proposal.width == p.width) {
                    const Size s = m.size;
                    e->sizes.push_back(Memo{p, s});
                    return s;
                }
            }
        }
        const Size s = measure(e, p);
        e->sizes.push_back(Memo{p, s});
        return s;
    }

    LayoutNode place(Element* e, ProposedSize p, Point origin, ChildRole role);

    // What can be seen: the root's frame, widened by kCullingMargin. Stack children wholly outside it
    // are not laid out, drawn or listed; none: everything is laid out.
    void setVisibleArea(Rect root) {
        visible_ = Rect{{root.minX() - kCullingMargin, root.minY() - kCullingMargin},
                        {root.size.width + 2 * kCullingMargin, root.size.height + 2 * kCullingMargin}};
    }

    LayoutRecords records;

    LayoutKept kept() const {
        LayoutKept k;
        for (const Element& e : own_.elements) ++(e.kind == ElementKind::deferred ? k.deferred : k.elements);
        k.deferredBuilds = deferredBuilds_;
        for (const auto& part : parts_) {
            const LayoutKept p = part->kept();
            k.elements += p.elements;
            k.deferred += p.deferred;
            k.deferredBuilds += p.deferredBuilds;
        }
        return k;
    }

  private:
    // Once it has measured its part of a list, an engine keeps only the stand-ins it made: they hold
    // their sizes and the environments of the stack, and its texts and environments served their building.
    void keepOnlyStandIns() {
        lastElement_ = {};
        ellipses_.clear();
        naturalIndex_.clear();
        naturalKeys_.clear();
        naturals_.clear();
        derivedEnvs_.clear();
        envs_.resize(1);
    }

    Element* make(ElementKind kind, const EnvironmentValues* env, View view) {
        Element& e = arena_->elements.emplace_back();
        e.kind = kind;
        e.env = env;
        e.view = std::move(view);
        return &e;
    }

    Element* build(const View& view, const EnvironmentValues* env, std::optional<StackAxis> axis);
    const EnvironmentValues* derived(const EnvironmentValues* parent, EnvironmentValues values);
    Element* buildBase(const View& base, const EnvironmentValues* env, std::optional<StackAxis> axis);
    // `first`: the proposals each stand-in is sized for when it is made (none: it is only made).
    // `ranking`: the stack asks for lengths offered infinity only to rank its children (see sizeAll).
    std::vector<Element*> buildChildren(const std::vector<View>& views, const EnvironmentValues* env,
                                        std::optional<StackAxis> axis,
                                        std::span<const ProposedSize> first = {}, bool ranking = false);
    void deferElements(const View& forEach, const EnvironmentValues* env, std::optional<StackAxis> axis,
                       std::vector<Element*>& children, std::span<const ProposedSize> first, bool ranking);
    // The stand-ins of elements [begin, end) of the ForEach, made in this engine's own arena.
    void deferRange(const View& forEach, const EnvironmentValues* env, std::optional<StackAxis> axis,
                    std::vector<Element*>& children, std::span<const ProposedSize> first, bool ranking,
                    std::size_t begin, std::size_t end);
    // Builds a stack's pending children, sizing the stand-ins for `first`.
    void buildPending(Element* e, std::span<const ProposedSize> first, bool ranking = false);
    void buildStackChildren(Element* e, const std::vector<View>& views, const EnvironmentValues* env,
                            std::optional<StackAxis> axis);
    Element* buildDeferred(Element* e);
    // Builds a deferred child into an arena of its own for the length of `use`, then drops it.
    template <class Use>
    auto whileBuilt(Element* e, Use use);
    // The sizes of a deferred child for all the proposals at one building. With `ranking`, an offer of
    // infinity along the stack is only asked to rank the child, and its length is enough.
    void sizeAll(Element* e, std::span<const ProposedSize> proposals, bool ranking = false);
    // The length along `axis` that e answers for p when it is known without measuring it: answered
    // before, or, offered infinity along the axis, bounded by a frame (see the definition).
    std::optional<double> knownLength(const Element* e, ProposedSize p, StackAxis axis) const;

    Size measure(Element* e, ProposedSize p);
    Arrangement arrange(Element* e, ProposedSize p);
    Arrangement arrangeStack(Element* e, ProposedSize p);
    std::optional<double> baseline(Element* e, ProposedSize p);
    TextStyle textStyle(const Element* e, ProposedSize p) const;
    // The engine's measure (no glyphs) or layout (glyphs).
    TextLayout shaped(std::string_view text, const TextStyle& style, bool glyphs) const;
    const TextLayout& measuredText(Element* e, ProposedSize p);
    const TextLayout& naturalText(Element* e);
    const TextLayout& drawnNaturalText(Element* e);
    const TextLayout& ellipsisText(const TextStyle& style);
    bool outOfSight(Rect frame) const;
    void summarize(Element* e, std::size_t& elements, std::vector<std::string>& texts);
    void skip(Element* e, Rect frame);
    Size imageSize(const Element* e, ProposedSize p) const;
    std::string path() const;
    TextRecord textRecord(const Element* e, const TextLayout& layout, Rect frame,
                          const TextLayout* natural = nullptr, std::optional<double> offered = {}) const;

    const LayoutContext& context_;
    std::deque<EnvironmentValues> envs_;
    std::unordered_map<const EnvironmentValues*, std::vector<const EnvironmentValues*>> derivedEnvs_;
    Arena own_;
    Arena* arena_ = &own_;  // where make() puts elements
    struct {
        View forEach;
        std::size_t index = 0;
        std::vector<View> parts;
    } lastElement_;                        // the views of the element whose stand-in was built last
    std::vector<std::string> components_;  // the components enclosing the node being placed
    std::optional<Rect> visible_;
    std::size_t deferredBuilds_ = 0;
    int rotations_ = 0;  // rotations enclosing the node being placed: they may turn anything into view
    std::deque<std::pair<TextStyle, TextLayout>> ellipses_;
    struct NaturalKey {
        std::string text;
        TextStyle style;
        std::size_t next;  // the one before it of the same text in another style, or kNoNatural
    };
    static constexpr std::size_t kNoNatural = static_cast<std::size_t>(-1);
    std::deque<NaturalKey> naturalKeys_;  // parallel to naturals_; a deque, so the texts stay put
    // Text -> its last natural, keyed by a view of that text in naturalKeys_: no copy and no list per text.
    std::unordered_map<std::string_view, std::size_t> naturalIndex_;
    std::deque<NaturalText> naturals_;
    // The engines that measured parts of a long list side by side, kept for the stand-ins they made;
    // such an engine measures its part on its own thread alone.
    std::vector<std::unique_ptr<Engine>> parts_;
    bool measuresAPart_ = false;
};

template <class Use>
auto Engine::whileBuilt(Element* e, Use use) {
    Arena arena;
    const ArenaScope scope(arena_, arena);
    return use(buildDeferred(e));
}

bool buildsNothing(const View& view);

}  // namespace ui::detail
