#pragma once

#include <string>

#include "app/input/activity_input.hpp"

namespace velmoria::app {

// The failure as a GitHub Actions workflow command, so a pull request shows it on its line:
// "::error file=F,line=L,col=C,title=syntax error::message" (line and column where known).
// `level` is "error", "warning" or "notice".
std::string githubAnnotation(const InputError& error, const char* level = "error");

}  // namespace velmoria::app
