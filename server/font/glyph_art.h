// The artwork of the built-in font: every printable ASCII character drawn
// in a 5 × 9 box, as rows of '#' (ink) and '.' separated by spaces, top
// row first.  Rows 0-6 stand on the baseline (row 6 is the last one above
// it); rows 7 and 8 hang below it.  Rows left out at the end are blank.
#pragma once

namespace em8::font {

inline constexpr int kArtWidth = 5;
inline constexpr int kArtRows = 9;
inline constexpr int kArtAscent = 7;
inline constexpr int kFirstChar = 0x20;
inline constexpr int kLastChar = 0x7e;

// Indexed by character code - kFirstChar.
extern const char *const kGlyphArt[kLastChar - kFirstChar + 1];

}  // namespace em8::font
