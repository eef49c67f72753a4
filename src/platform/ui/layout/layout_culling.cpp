#include "platform/ui/layout/layout_engine_internal.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ui::detail {

bool Engine::outOfSight(Rect frame) const {
    if (!visible_ || rotations_ > 0) return false;
    const Rect& v = *visible_;
    return frame.maxX() < v.minX() || frame.minX() > v.maxX() || frame.maxY() < v.minY() ||
           frame.minY() > v.maxY();
}

// Counts what a subtree holds without laying it out. A GeometryReader's content is built only when it
// is placed, so it counts as nothing.
void Engine::summarize(Element* e, std::size_t& elements, std::vector<std::string>& texts) {
    std::vector<Element*> pending{e};
    while (!pending.empty()) {
        Element* x = pending.back();
        pending.pop_back();
        switch (x->kind) {
            case ElementKind::text:
                if (x->string.empty()) break;
                ++elements;
                texts.push_back(x->string);
                break;
            case ElementKind::image:
            case ElementKind::symbol:
            case ElementKind::shape:
            case ElementKind::color:
            case ElementKind::gradient:
                ++elements;
                break;
            case ElementKind::deferred:
                // A stand-in never built yet, as inside a child that is being built, or one whose count
                // was given away, is built to count.
                if (!x->deferred->known || x->deferred->given) {
                    Deferred& d = *x->deferred;
                    d.known = d.given = false;
                    d.elements = 0;
                    d.texts.clear();
                    whileBuilt(x, [](Element*) { return 0; });
                }
                elements += x->deferred->elements;
                texts.insert(texts.end(), x->deferred->texts.begin(), x->deferred->texts.end());
                break;
            default:
                break;
        }
        buildPending(x, {});
        for (auto c = x->children.rbegin(); c != x->children.rend(); ++c) pending.push_back(*c);
    }
}

void Engine::skip(Element* e, Rect frame) {
    SkippedContent skipped;
    skipped.path = path();
    skipped.frame = frame;
    Deferred* d = e->kind == ElementKind::deferred ? e->deferred.get() : nullptr;
    if (d && d->known && !d->given) {
        // What a stand-in found moves to the record rather than being copied: a long list has
        // many texts.
        skipped.elements = d->elements;
        skipped.texts = std::move(d->texts);
        d->given = true;
    } else {
        summarize(e, skipped.elements, skipped.texts);
    }
    records.skipped.push_back(std::move(skipped));
}

}  // namespace ui::detail
