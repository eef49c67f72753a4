#pragma once

#include <string>
#include <string_view>

namespace velmoria::app {

// Text for HTML and XML pages: &, <, > and " as entities; control characters that XML 1.0
// refuses (all but tab and line breaks) as "?".
std::string escapeMarkup(std::string_view text);

// "data:<mediaType>;base64,<bytes in base64>", for images inline in pages and answers.
std::string dataURI(std::string_view mediaType, std::string_view bytes);
// The same in double quotes: a JSON string as it stands, as nothing in it needs escaping (for a writer that
// leaves "/" alone).
std::string quotedDataURI(std::string_view mediaType, std::string_view bytes);

}  // namespace velmoria::app
