// A font read from a file, in the glyph format of host/font.h: one glyph
// record for every 16-bit code from rec.firstChar to rec.lastChar, those
// that do not exist all zero with no bits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fonts.h"

namespace em8::font {

struct LoadedFont {
    FontRec rec{};
    std::vector<CharInfoRec> glyphs;
    std::vector<unsigned char> bits;  // every glyph's rows, glyphs[i].bits point here
    server::FontInfo info;
};

// Reads a PCF or BDF file, gzipped or not.  Null, with `error` saying why,
// when the file cannot be read or is not a bitmap font.
std::unique_ptr<LoadedFont> loadFontFile(const std::string &path, std::string &error);

// Fills the bounds, all-chars-exist and draw direction of `info` from the
// font's glyphs, and the byte ranges too unless the file declared them
// (`rangesGiven`).
void describeGlyphs(const FontRec &rec, server::FontInfo &info, bool rangesGiven = false);

}  // namespace em8::font
