#pragma once

#include <string>
#include <string_view>

namespace velmoria::app {

// A text as the commands print it for people: control characters (C0, DEL and C1) and the
// backslash escaped ("\n", "\t", "\x1b", "\u0085", "\\"), so that an id or a name cannot move the
// cursor, recolour the terminal or forge a line of output. Other text, UTF-8 or not, is kept.
std::string printable(std::string_view text);

}  // namespace velmoria::app
