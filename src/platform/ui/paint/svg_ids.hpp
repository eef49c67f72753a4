#pragma once

#include <string>

namespace ui {

// cairo names SVG groups and images after process-wide surface counters ("surface12", "source-3",
// "image7"); numbering them in order of appearance makes the same drawing give the same text however many
// surfaces came before. Only ids are renamed: a name right after a quote (an id) or a '#' (a reference).
// The same letters elsewhere, as in the base64 of an embedded image, are left as they are.
std::string renumberSurfaceIds(const std::string& svg);

}  // namespace ui
