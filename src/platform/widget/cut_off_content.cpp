#include "platform/widget/cut_off_content.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/ui/render/paint_tree.hpp"

namespace widget {

namespace {

using ui::LayoutKind;
using ui::LayoutNode;
using ui::Point;
using ui::Rect;

// A shape's outline as a closed polygon, curves flattened finely enough for a tenth of a point.
struct Outline {
    Rect bounds;
    bool rectangular = true;
    std::vector<Point> points;

    Outline(const ui::Shape& shape, Rect rect) : bounds(rect) {
        rectangular = shape.kind == ui::ShapeKind::rectangle;
        if (rectangular) return;
        const ui::Path path = ui::shapePath(shape, rect);
        Point last;
        for (const ui::PathElement& e : path.elements()) {
            switch (e.kind) {
                case ui::PathElement::Kind::move:
                case ui::PathElement::Kind::line:
                    points.push_back(e.points[0]);
                    last = e.points[0];
                    break;
                case ui::PathElement::Kind::cubic: {
                    constexpr int steps = 16;
                    for (int i = 1; i <= steps; ++i) {
                        const double t = static_cast<double>(i) / steps;
                        const double u = 1 - t;
                        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                        points.push_back(
                            {a * last.x + b * e.points[0].x + c * e.points[1].x + d * e.points[2].x,
                             a * last.y + b * e.points[0].y + c * e.points[1].y + d * e.points[2].y});
                    }
                    last = e.points[2];
                    break;
                }
                case ui::PathElement::Kind::close:
                    break;
            }
        }
    }

    bool contains(Point p) const {
        if (p.x < bounds.minX() || p.x > bounds.maxX() || p.y < bounds.minY() || p.y > bounds.maxY())
            return false;
        if (rectangular || points.size() < 3) return true;
        int winding = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point a = points[i];
            const Point b = points[(i + 1) % points.size()];
            const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            if (a.y <= p.y) {
                if (b.y > p.y && side > 0) ++winding;
            } else if (b.y <= p.y && side < 0) {
                --winding;
            }
        }
        return winding != 0;
    }

    // How far a point outside lies from the outline.
    double distance(Point p) const {
        if (rectangular || points.size() < 3) {
            const double dx = std::max({bounds.minX() - p.x, 0.0, p.x - bounds.maxX()});
            const double dy = std::max({bounds.minY() - p.y, 0.0, p.y - bounds.maxY()});
            return std::hypot(dx, dy);
        }
        double best = INFINITY;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point a = points[i];
            const Point b = points[(i + 1) % points.size()];
            const double lx = b.x - a.x, ly = b.y - a.y;
            const double length2 = lx * lx + ly * ly;
            double t = length2 > 0 ? ((p.x - a.x) * lx + (p.y - a.y) * ly) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(p.x - (a.x + t * lx), p.y - (a.y + t * ly)));
        }
        return best;
    }
};

std::optional<Rect> intersect(Rect a, Rect b) {
    const double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{{x0, y0}, {x1 - x0, y1 - y0}};
}

const char* cornerName(bool top, bool left) {
    if (top) return left ? "top-left corner" : "top-right corner";
    return left ? "bottom-left corner" : "bottom-right corner";
}

class Finder {
  public:
    Finder(const ui::Shape& shape, Rect bounds) : clip_(shape, bounds) {}

    void walk(const LayoutNode& node) {
        if (node.role == ui::ChildRole::mask) return;  // a mask is not drawn
        if (node.kind == LayoutKind::component) path_.push_back(node.name);
        bool pushed = false;
        if (node.kind == LayoutKind::clip && node.clip) {
            views_.emplace_back(node.clip->shape, node.frame);
            pushed = true;
        }
        if (drawn(node)) check(node);
        for (const LayoutNode& child : node.children) walk(child);
        if (pushed) views_.pop_back();
        if (node.kind == LayoutKind::component) path_.pop_back();
    }

    CutOffReport report;

  private:
    static bool drawn(const LayoutNode& n) {
        switch (n.kind) {
            case LayoutKind::text:
                return n.text && !n.text->layout.shownText.empty();
            case LayoutKind::image:
            case LayoutKind::symbol:
                return n.image && n.image->found;
            case LayoutKind::shape:
            case LayoutKind::color:
            case LayoutKind::linearGradient:
                return true;
            default:
                return false;
        }
    }

    void check(const LayoutNode& node) {
        // What the element's own views let it show.
        std::optional<Rect> visible = node.frame;
        for (const Outline& v : views_) {
            if (visible) visible = intersect(*visible, v.bounds);
        }
        if (!visible) return;
        const Rect r = *visible;
        const Rect b = clip_.bounds;
        const double over[4] = {b.minY() - r.minY(), r.maxY() - b.maxY(), b.minX() - r.minX(),
                                r.maxX() - b.maxX()};
        const char* names[4] = {"top", "bottom", "left", "right"};
        int worst = 0;
        for (int i = 1; i < 4; ++i) {
            if (over[i] > over[worst]) worst = i;
        }
        if (over[worst] > kCutOffTolerance) {
            // Nothing is shown of an element that reaches in by no more than the tolerance.
            const double t = kCutOffTolerance;
            const Rect inner{{b.minX() + t, b.minY() + t}, {b.size.width - 2 * t, b.size.height - 2 * t}};
            add(node, names[worst], over[worst], !intersect(r, inner).has_value());
            return;
        }
        if (clip_.rectangular) return;
        cornerCheck(node, r);
    }

    // Within the bounds, an element can still be cut by a rounded corner. The presentation's shape is
    // convex, so an element whose corners are all inside it is inside it.
    void cornerCheck(const LayoutNode& node, Rect r) {
        const Point corners[4] = {
            {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
        const Rect b = clip_.bounds;
        bool suspect = false;
        for (int i = 0; i < 4; ++i) {
            const bool top = i < 2, left = i % 2 == 0;
            const bool fillsCorner =
                (top ? r.minY() <= b.minY() + kCutOffTolerance : r.maxY() >= b.maxY() - kCutOffTolerance) &&
                (left ? r.minX() <= b.minX() + kCutOffTolerance : r.maxX() >= b.maxX() - kCutOffTolerance);
            if (fillsCorner) return;
            if (!clip_.contains(corners[i]) && clip_.distance(corners[i]) > kCutOffTolerance) suspect = true;
        }
        if (!suspect) return;
        // What is drawn there may still be inside: a shape's own outline, or the rounded clip of its
        // view. Sample the rectangle and keep the points that the element draws.
        std::optional<Outline> own;
        if (node.shape && node.kind == LayoutKind::shape) own.emplace(node.shape->shape, node.frame);
        constexpr int steps = 24;
        double depth = 0;
        Point deepest{};
        for (int iy = 0; iy <= steps; ++iy) {
            for (int ix = 0; ix <= steps; ++ix) {
                const Point p{r.minX() + r.size.width * ix / steps, r.minY() + r.size.height * iy / steps};
                if (clip_.contains(p)) continue;
                if (own && !own->contains(p)) continue;
                bool shown = true;
                for (const Outline& v : views_) shown = shown && v.contains(p);
                if (!shown) continue;
                const double d = clip_.distance(p);
                if (d > depth) {
                    depth = d;
                    deepest = p;
                }
            }
        }
        if (depth <= kCutOffTolerance) return;
        const Point centre{b.minX() + b.size.width / 2, b.minY() + b.size.height / 2};
        add(node, cornerName(deepest.y < centre.y, deepest.x < centre.x), depth, false);
    }

    void add(const LayoutNode& node, const char* edge, double points, bool wholly) {
        std::string path;
        for (const std::string& name : path_) {
            if (!path.empty()) path += " > ";
            path += name;
        }
        if (wholly && node.kind == LayoutKind::text) report.hiddenTexts.push_back(node.frame);
        for (CutOffContent& c : report.cutOff) {
            if (c.path == path && c.edge == edge) {
                ++c.elements;
                if (wholly) ++c.whollyOutside;
                c.points = std::max(c.points, points);
                c.bounds = ui::unionOf(c.bounds, node.frame);
                if (node.kind == LayoutKind::text) c.texts.push_back(node.text->string);
                return;
            }
        }
        CutOffContent c;
        c.path = std::move(path);
        c.edge = edge;
        c.elements = 1;
        c.whollyOutside = wholly ? 1 : 0;
        c.points = points;
        c.frame = node.frame;
        c.bounds = node.frame;
        if (node.kind == LayoutKind::text) c.texts.push_back(node.text->string);
        report.cutOff.push_back(std::move(c));
    }

    Outline clip_;
    std::vector<Outline> views_;
    std::vector<std::string> path_;
};

}  // namespace

CutOffReport findCutOffContent(const LayoutNode& root, ui::Size size) {
    if (root.kind == LayoutKind::clip && root.clip) {
        Finder finder(root.clip->shape, root.frame);
        for (const LayoutNode& child : root.children) finder.walk(child);
        return std::move(finder.report);
    }
    Finder finder(ui::Rectangle(), Rect{{0, 0}, size});
    finder.walk(root);
    return std::move(finder.report);
}

}  // namespace widget
