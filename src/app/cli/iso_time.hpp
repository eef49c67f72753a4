#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.hpp"

namespace velmoria::app {

// "2026-12-18T09:00:00Z", "2026-12-18T10:00:00+01:00" (fractions allowed) or whole seconds
// since 1970 ("1797583200", "-5"). A time without a zone is refused: it would mean different
// instants on different machines.
std::optional<foundation::Date> parseTime(std::string_view text);

// UTC, whole seconds: "2026-12-18T09:00:00Z".
std::string formatTime(foundation::Date date);

}  // namespace velmoria::app
