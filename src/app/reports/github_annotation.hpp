#pragma once

#include <string>

#include "app/input/activity_input.hpp"

namespace velmoria::app {

// The failure as a GitHub Actions workflow command, so a pull request shows it on its line:
// "::error file=F,line=L,col=C,title=syntax error::message" (line and column for syntax errors).
std::string githubAnnotation(const InputError& error);

}  // namespace velmoria::app
