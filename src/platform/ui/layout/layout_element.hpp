#pragma once

// Internal to the layout engine: the elements a view is built into, what they keep, and where they live.

#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/environment.hpp"
#include "platform/ui/layout/layout_node.hpp"
#include "platform/ui/layout/proposed_size.hpp"
#include "platform/ui/paint/image_catalog.hpp"
#include "platform/ui/paint/symbols.hpp"
#include "platform/ui/text/text_engine.hpp"
#include "platform/ui/view.hpp"
#include "platform/ui/view_node.hpp"

namespace ui::detail {

enum class ElementKind {
    empty,
    text,
    image,
    symbol,
    shape,
    color,
    gradient,
    spacer,
    stack,
    reader,
    component,
    frame,
    flexibleFrame,
    padding,
    aspectRatio,
    background,
    overlay,
    clip,
    mask,
    rotation,
    deferred,  // a child of a stack made by a long ForEach, built only while it is needed
};

struct Memo {
    ProposedSize proposal;
    Size size;
};

// A text offered no width. The first texts of a layout are shaped with their glyphs at once, as a
// card draws nearly all it measures; past kNaturalsWithGlyphs, as in a long strip whose cells are
// mostly measured and never drawn, glyphs are made only for a text that is drawn.
struct NaturalText {
    TextLayout layout;
    bool glyphs = false;
};

struct Element;
struct Arena;

// The children of a stack that holds a long ForEach, built when the stack is first arranged: each
// element's views are then made once both to find its stack children and to size them.
struct PendingChildren {
    std::vector<View> views;
    const EnvironmentValues* env = nullptr;
    std::optional<StackAxis> axis;
    Arena* arena = nullptr;  // where the stack's own elements live
};

// What a deferred child stands for: one of the stack children that element `index` of a ForEach
// makes; and, found when the child is first built, what its stack ranks it by and what it reports
// when skipped.
struct Deferred {
    const ForEachNode* forEach = nullptr;
    std::size_t index = 0;
    std::size_t part = 0;  // which of the element's stack children
    bool known = false;    // whether what follows has been found: at the child's first building
    bool spacer = false;
    // Its size depends on the offer only across the stack: any offer with the same length across has
    // the same answer, so it need not be built again for one along.
    bool fixedAlong = false;
    double priority = 0;
    std::size_t elements = 0;        // texts, images and shapes in it
    std::vector<std::string> texts;  // what its texts say, in tree order
    bool given = false;              // elements and texts went to the record of its skipping
    // Lengths along the stack known without measuring, for offers its size was not needed at.
    std::vector<std::pair<ProposedSize, double>> lengths;
};

// A node of the tree being laid out, with its environment resolved. Attached views (a background,
// an overlay, a mask) are the second child; the content is always the first.
struct Element {
    ElementKind kind = ElementKind::empty;
    const EnvironmentValues* env = nullptr;
    View view;  // the base view, or the modified view
    const Modifier* modifier = nullptr;
    std::optional<StackAxis> axis;   // the enclosing stack's, for spacers
    std::optional<double> priority;  // set by layoutPriority on this element
    std::vector<Element*> children;

    std::string string;  // resolved text
    // Held apart: most elements are neither images nor shapes, and a long strip has many elements.
    std::unique_ptr<const CatalogImage> asset;
    const SymbolGlyph* symbol = nullptr;
    std::unique_ptr<const LaidOutShape> paint;  // shapes, colours, gradients, shape backgrounds

    std::vector<Memo> sizes;
    NaturalText* natural = nullptr;  // texts: on one line per paragraph
    // Texts, by the width offered; many of a strip share the one ellipsis, so these are not copies.
    std::vector<std::pair<ProposedDimension, const TextLayout*>> measured;
    std::unique_ptr<Deferred> deferred;        // kind deferred only; `view` is then the ForEach
    std::unique_ptr<PendingChildren> pending;  // stacks whose children are not built yet
};

// Where elements and what they measure live: the layout's own, or a deferred child's while it is built.
// The lists of texts are made only when used: most arenas of a long list hold none.
struct Arena {
    std::deque<Element> elements;
    std::optional<std::deque<TextLayout>> measured;   // texts measured at a width, each in its element's list
    std::optional<std::deque<NaturalText>> naturals;  // texts measured here that the layout does not share

    std::deque<TextLayout>& measuredTexts() { return measured ? *measured : measured.emplace(); }
    std::deque<NaturalText>& naturalTexts() { return naturals ? *naturals : naturals.emplace(); }
};

// Makes `arena` the one elements go to until the scope ends.
class ArenaScope {
  public:
    ArenaScope(Arena*& current, Arena& arena) : current_(current), outer_(std::exchange(current, &arena)) {}
    ~ArenaScope() { current_ = outer_; }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

  private:
    Arena*& current_;
    Arena* outer_;
};

inline bool rtl(const Element* e) {
    return e->env->layoutDirection == LayoutDirection::rightToLeft;
}

inline bool isEmpty(const Element* e) {
    while (e->kind == ElementKind::component) e = e->children.front();
    return e->kind == ElementKind::empty;
}

inline bool isSpacer(const Element* e) {
    while (e->kind == ElementKind::component) e = e->children.front();
    if (e->kind == ElementKind::deferred) return e->deferred->spacer;
    return e->kind == ElementKind::spacer;
}

// What a stack child is ranked by: its own layoutPriority, else that of the view it modifies; a spacer
// ranks below everything, so it only gets what the others leave.
inline double layoutPriority(const Element* e) {
    for (;;) {
        if (e->priority) return *e->priority;
        switch (e->kind) {
            case ElementKind::spacer:
                return -std::numeric_limits<double>::infinity();
            case ElementKind::component:
            case ElementKind::frame:
            case ElementKind::flexibleFrame:
            case ElementKind::padding:
            case ElementKind::aspectRatio:
            case ElementKind::background:
            case ElementKind::overlay:
            case ElementKind::clip:
            case ElementKind::mask:
            case ElementKind::rotation:
                e = e->children.front();
                break;
            default:
                return 0;
        }
    }
}

}  // namespace ui::detail
