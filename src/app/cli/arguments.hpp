#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velmoria::app {

// Options of one command: "--name VALUE" (or "--name=VALUE") and "--flag"; the rest positional.
class Arguments {
  public:
    Arguments() = default;
    Arguments(std::set<std::string> valueOptions, std::set<std::string> flags)
        : valueOptions_(std::move(valueOptions)), flags_(std::move(flags)) {}

    // Returns an error message for an unknown option or a missing value.
    std::optional<std::string> parse(const std::vector<std::string>& args);

    bool has(const std::string& flag) const { return setFlags_.count(flag) != 0; }
    std::optional<std::string> value(const std::string& option) const;
    const std::vector<std::string>& positional() const { return positional_; }

  private:
    std::set<std::string> valueOptions_;
    std::set<std::string> flags_;
    std::set<std::string> setFlags_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
};

}  // namespace velmoria::app
