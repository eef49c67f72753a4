#pragma once

#include <string>
#include <vector>

namespace velmoria::fixtures {

// A JSON text that a decoding test feeds to one of the documents: "item" (also tried inside a
// content state and as an initial companion), "content-state", "attributes", "companions".
struct DocumentCase {
    std::string document;
    std::string source;  // the table it comes from, for messages
    std::string text;
};

inline std::vector<DocumentCase>& documentCases() {
    static std::vector<DocumentCase> cases;
    return cases;
}

// Registers a table's texts when the test program starts, so the schema agreement test sees
// every table whichever tests a run selects.
struct DocumentCases {
    DocumentCases(const char* document, const char* source, const std::vector<std::string>& texts) {
        for (const auto& text : texts) documentCases().push_back({document, source, text});
    }
};

}  // namespace velmoria::fixtures
