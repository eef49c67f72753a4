#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velmoria::app {

// The JSON Schema of one of the documents the program reads, or none for an unknown name.
std::optional<std::string> payloadSchema(const std::string& document);

// velmoria-live schema: prints a document's JSON Schema, written from the decoder's own member lists.
int runSchema(const std::vector<std::string>& args);

}  // namespace velmoria::app
