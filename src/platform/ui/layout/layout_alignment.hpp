#pragma once

// Internal to the layout engine: where a child sits in its parent by an alignment.

#include "platform/ui/geometry.hpp"

namespace ui::detail {

// Where a length sits in a larger one for a horizontal alignment, leading and trailing by direction.
inline double alignX(HorizontalAlignment alignment, bool rightToLeft, double outer, double inner) {
    switch (alignment) {
        case HorizontalAlignment::leading:
            return rightToLeft ? outer - inner : 0;
        case HorizontalAlignment::center:
            return (outer - inner) / 2;
        case HorizontalAlignment::trailing:
            return rightToLeft ? 0 : outer - inner;
    }
    return 0;
}

// Baselines have no meaning inside a frame or a ZStack; they place the child at the top there.
inline double alignY(VerticalAlignment alignment, double outer, double inner) {
    switch (alignment) {
        case VerticalAlignment::center:
            return (outer - inner) / 2;
        case VerticalAlignment::bottom:
            return outer - inner;
        case VerticalAlignment::top:
        case VerticalAlignment::firstTextBaseline:
        case VerticalAlignment::lastTextBaseline:
            return 0;
    }
    return 0;
}

inline Point align(Alignment alignment, bool rightToLeft, Size outer, Size inner) {
    return Point{alignX(alignment.horizontal, rightToLeft, outer.width, inner.width),
                 alignY(alignment.vertical, outer.height, inner.height)};
}

}  // namespace ui::detail
