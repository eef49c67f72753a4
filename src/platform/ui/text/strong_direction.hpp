#pragma once

namespace ui {

// Whether a character is strongly left to right (bidi class L), as a paragraph's direction is found
// from its first such character. Exact for every character the direct shaper takes
// (DirectShaper::shapesCharacter), from a table of those classes: asking ICU cost every process its
// common library (about 1 MB) for this alone.
bool isStrongLeftToRight(char32_t c);

}  // namespace ui
