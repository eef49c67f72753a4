#pragma once

#include <optional>

#include "platform/foundation/date.hpp"
#include "platform/foundation/locale.hpp"
#include "platform/ui/font.hpp"
#include "platform/ui/geometry.hpp"
#include "platform/ui/shape_style.hpp"

namespace foundation {
class StringTable;
}

namespace ui {

struct Modifier;

// The values that flow down a tree. The host fills in the device's settings at the root;
// environment modifiers change them for their subtree, so the nearest setting wins.
struct EnvironmentValues {
    Font font = Font::system(17);
    ShapeStyle foregroundStyle = Color::black;
    std::optional<int> lineLimit{};
    double minimumScaleFactor = 1;
    TextAlignment multilineTextAlignment = TextAlignment::leading;
    foundation::Locale locale = foundation::Locale::enUS();  // starts as the device's
    LayoutDirection layoutDirection = LayoutDirection::leftToRight;

    // Set by the host only.
    foundation::TimeZone timeZone = foundation::TimeZone::utc();
    foundation::Date now{};                            // resolves timers and relative dates
    const foundation::StringTable* strings = nullptr;  // none: every key is its own text

    // The device's settings: its locale, its time zone and the time of the request.
    static EnvironmentValues device(foundation::Locale locale, foundation::TimeZone timeZone,
                                    foundation::Date now, const foundation::StringTable* strings);

    // These values as seen inside the modifier; unchanged for modifiers that set none.
    EnvironmentValues applying(const Modifier& modifier) const;

    friend bool operator==(const EnvironmentValues&, const EnvironmentValues&) = default;
};

// Whether the modifier only changes the environment of its content.
bool isEnvironmentModifier(const Modifier& modifier);

}  // namespace ui
