#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/layout/layout_node.hpp"
#include "platform/ui/paint/display_list.hpp"
#include "platform/ui/paint/painter.hpp"

namespace ui {

// Records a laid-out tree as drawing commands, back to front. Images the catalog lacks and unknown
// symbols draw nothing (the layout has recorded them).
DisplayList paintTree(const LayoutNode& root);

// The outline of a shape in a rectangle, trimmed as the shape says.
Path shapePath(const Shape& shape, Rect rect);
// A shape style as paint over a rectangle: gradients run between unit points of it.
Paint paintFor(const ShapeStyle& style, Rect rect);

// What renderPng and renderSvg draw for a tree: its commands with its root at the origin.
DisplayList drawingOf(const LayoutNode& root);

// A laid-out tree drawn into an image of its own size (its root at the image's origin) at a scale.
struct RenderedImage {
    std::string png;  // the encoded file
    RasterImage raster;
    std::string error;  // empty on success
};
// Encoded on the calling thread (the row deflater): a render runs its presentations side by side instead.
// Without `keepPixels` no raster is made: each band of rows is encoded as it is drawn. With `reuseMemory`
// false the thread's band and gradient scratch are given back: a thread that draws one image would only
// hold them. With `sideBySide`, the bands of an image encoded as drawn may be drawn on other threads
// (RenderOptions::runJobs).
RenderedImage renderPng(const LayoutNode& root, double scale, Color background = Color::clear,
                        bool keepPixels = true, bool reuseMemory = true, const JobRunner& sideBySide = {});
SvgResult renderSvg(const LayoutNode& root, bool reuseMemory = true);

// An image a tree draws, and the copy of it that drawing the tree at a scale decodes (for an image drawn
// upright, untransformed), so that a host can decode it ahead on a free thread.
struct ImageToDecode {
    std::shared_ptr<const ImageAsset> asset;
    std::size_t variant = 0;
};
std::vector<ImageToDecode> imagesToDecode(const LayoutNode& root, double scale);

}  // namespace ui
