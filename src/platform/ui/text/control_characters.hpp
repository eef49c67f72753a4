#pragma once

#include <string>
#include <string_view>

namespace ui {

// Control characters are not drawn. A text may carry any of them (JSON writes U+0000 as "\u0000"), but
// pango ends a text at a NUL and shows other controls as boxes, while the phone draws nothing for them.
// So every text is drawn, measured and reported as shown without the C0 controls other than tab, line
// feed and carriage return (which lay out as a tab and line breaks), without DEL and without the C1
// controls U+0080 to U+009F. The text as resolved keeps them.
bool hasControlCharacters(std::string_view utf8);
std::string withoutControlCharacters(std::string_view utf8);

}  // namespace ui
