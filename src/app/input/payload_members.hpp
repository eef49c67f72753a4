#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/input/activity_input.hpp"
#include "platform/json/known_members.hpp"

namespace velmoria::app {

// The members of a document that its decoding passes over, each with its path; none when the
// text is not JSON. A push's members outside "aps" are the sender's own and are not listed.
std::vector<json::UnknownMember> unknownMembers(std::string_view text, InputDocument document);

// The name among `candidates` one or two edits from `name` (the nearest, the first of equals).
std::optional<std::string> nearMiss(std::string_view name, const std::vector<std::string>& candidates);

// For a member missing at `missingPath`: "the object has \"endsAtt\"" when an unknown member of the
// same object is a near miss of its name; otherwise empty.
std::string nearMissNote(std::string_view text, InputDocument document, const std::string& missingPath);

}  // namespace velmoria::app
