#pragma once

#include <string>

namespace foundation {

// Opens the program's module `name` (programModule) with every symbol bound now, so that a module that
// does not fit this program fails here rather than mid-use, and finds its function `entry`. Null when
// either cannot be had, with `failure` naming the path: "cannot load the <what> <path><purpose>: <why>"
// or "the <what> <path> has no <entry>". The module is never closed: what it makes lives until exit.
void* moduleFunction(const std::string& name, const char* entry, const std::string& what,
                     const std::string& purpose, std::string& failure);

}  // namespace foundation
