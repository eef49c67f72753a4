#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/geometry.hpp"
#include "platform/ui/layout/layout_node.hpp"

namespace widget {

// Drawn elements (texts, images, shapes) that the presentation does not show whole: they reach past
// its bounds or its clip (the island's shape, the lock screen's rounded rectangle, the height limit).
// Elements cut at the same edge under the same components make one entry, so a long list that runs
// out of the island is one entry with a count.
//
// Decided by the clip: a view's own clip (a picture cropped to its frame) is what that view meant to
// show, so each element counts only as far as the clips of its own views leave it. A rounded corner
// cuts an element unless the element runs to both edges that meet there: a background or a picture
// that fills the corner is meant to take the presentation's shape.
struct CutOffContent {
    std::string path;                // the enclosing components, outermost first, joined by " > "
    std::string edge;                // "bottom", "top-left corner", ...
    std::vector<std::string> texts;  // what the cut texts say, in tree order
    std::size_t elements = 0;        // texts, images and shapes cut here
    std::size_t whollyOutside = 0;   // of which nothing at all is shown
    double points = 0;               // the most any of them reaches past the edge
    ui::Rect frame;                  // the first one's, as laid out
    ui::Rect bounds;                 // all of theirs together, as laid out: what to point at
};

// Points an element may reach past an edge before it counts as cut: text frames carry line spacing
// with no ink in it.
inline constexpr double kCutOffTolerance = 0.5;

struct CutOffReport {
    std::vector<CutOffContent> cutOff;
    std::vector<ui::Rect> hiddenTexts;  // frames of the texts of which nothing is shown
};

// The cut-off content of a laid-out presentation of the given size. Its root is the presentation's
// clip when the host clipped it; otherwise its bounds clip.
CutOffReport findCutOffContent(const ui::LayoutNode& root, ui::Size size);

}  // namespace widget
