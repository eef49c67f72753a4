#include "platform/ui/render/paint_tree.hpp"

#include <utility>

#include "platform/ui/paint/symbols.hpp"

namespace ui {

namespace {

void paint(const LayoutNode& node, DisplayList& list);

void paintChildren(const LayoutNode& node, DisplayList& list) {
    for (const LayoutNode& child : node.children) paint(child, list);
}

void paint(const LayoutNode& node, DisplayList& list) {
    const Rect& r = node.frame;
    switch (node.kind) {
        case LayoutKind::text:
            list.drawText(node.text->layout, r.origin, paintFor(node.text->style, r));
            return;
        case LayoutKind::image:
            if (node.image->asset) list.drawImage(node.image->asset, r);
            return;
        case LayoutKind::symbol:
            if (const SymbolGlyph* symbol = findSymbol(node.image->name)) {
                list.fill(symbolPath(*symbol, r), paintFor(node.image->style, r));
            }
            return;
        case LayoutKind::shape:
        case LayoutKind::color:
        case LayoutKind::linearGradient: {
            const LaidOutShape& s = *node.shape;
            if (s.paint == ShapePaint::fill) {
                list.fill(shapePath(s.shape, r), paintFor(s.style, r));
            } else {
                list.stroke(shapePath(s.shape, r), paintFor(s.style, r), s.strokeStyle);
            }
            return;
        }
        case LayoutKind::clip:
            list.pushClip(shapePath(node.clip->shape, r), node.clip->antialiased);
            paintChildren(node, list);
            list.popClip();
            return;
        case LayoutKind::mask: {
            // The content, then the mask (the last child) whose alpha it keeps.
            list.beginMask();
            for (const LayoutNode& child : node.children) {
                if (child.role == ChildRole::mask) {
                    list.beginMaskShape();
                    paint(child, list);
                    list.endMask();
                } else {
                    paint(child, list);
                }
            }
            return;
        }
        case LayoutKind::rotation:
            list.pushTransform(Transform::rotation(node.rotation, node.rotationAnchor));
            paintChildren(node, list);
            list.popTransform();
            return;
        default:
            paintChildren(node, list);
            return;
    }
}

}  // namespace

Path shapePath(const Shape& shape, Rect rect) {
    Path path;
    switch (shape.kind) {
        case ShapeKind::rectangle:
            path = Path::rectangle(rect);
            break;
        case ShapeKind::roundedRectangle:
            path = Path::roundedRectangle(rect, shape.cornerRadius, shape.style);
            break;
        case ShapeKind::capsule:
            path = Path::capsule(rect);
            break;
        case ShapeKind::circle:
            path = Path::circle(rect);
            break;
    }
    if (shape.trimmed()) path = path.trimmed(shape.trimFrom, shape.trimTo);
    return path;
}

// Unit points are taken as written, also right to left: the views that mirror set left to right.
Paint paintFor(const ShapeStyle& style, Rect rect) {
    if (const Color* color = style.color()) return *color;
    const LinearGradient& g = *style.linearGradient();
    std::vector<GradientStop> stops;
    for (const Gradient::Stop& stop : g.gradient.stops)
        stops.push_back(GradientStop{stop.color, stop.location});
    return GradientPaint::withStops(std::move(stops), g.startPoint, g.endPoint, rect);
}

DisplayList paintTree(const LayoutNode& root) {
    DisplayList list;
    paint(root, list);
    return list;
}

DisplayList drawingOf(const LayoutNode& root) {
    // Drawn with the root's top-left at the image origin.
    DisplayList list;
    list.pushTransform(Transform::translation(-root.frame.minX(), -root.frame.minY()));
    list.append(paintTree(root));
    list.popTransform();
    return list;
}

RenderedImage renderPng(const LayoutNode& root, double scale, Color background, bool keepPixels,
                        bool reuseMemory, const JobRunner& sideBySide) {
    DisplayList list = drawingOf(root);
    RenderedImage out;
    RenderOptions options;
    options.scale = scale;
    options.background = background;
    options.reuseMemory = reuseMemory;
    if (!keepPixels) {
        options.runJobs = sideBySide;
        PngResult png = renderPng(list, root.frame.size, options);
        out.png = std::move(png.bytes);
        out.error = std::move(png.error);
        return out;
    }
    RasterResult raster = renderRaster(list, root.frame.size, options);
    if (!raster.error.empty()) {
        out.error = raster.error;
        return out;
    }
    PngResult png = encodePng(raster.image);
    out.png = std::move(png.bytes);
    out.error = std::move(png.error);
    out.raster = std::move(raster.image);
    return out;
}

namespace {
void collectImages(const LayoutNode& node, double scale, std::vector<ImageToDecode>& out) {
    if (node.kind == LayoutKind::image && node.image && node.image->asset) {
        // As the painter chooses: by the destination's size in device pixels.
        const auto& asset = node.image->asset;
        out.push_back({asset, asset->choose(node.frame.size.width * scale, node.frame.size.height * scale)});
    }
    for (const LayoutNode& child : node.children) collectImages(child, scale, out);
}
}  // namespace

std::vector<ImageToDecode> imagesToDecode(const LayoutNode& root, double scale) {
    std::vector<ImageToDecode> out;
    collectImages(root, scale, out);
    return out;
}

SvgResult renderSvg(const LayoutNode& root, bool reuseMemory) {
    return renderSvg(drawingOf(root), root.frame.size, reuseMemory);
}

}  // namespace ui
