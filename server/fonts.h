// Core fonts: the font path, opening fonts by name from the system's font
// files (PCF and BDF, gzipped or not, read with FreeType), and what the
// font requests report about them.  Nothing here throws; failures are the
// protocol's errors as values.
//
// Names are compared as the protocol says: ISO Latin-1, case-insensitive,
// '*' matching any run of characters and '?' any one.  Character codes are
// 16-bit: byte1 in the high half, as the text routines index FontRec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/font.h"

namespace em8::server {

enum class FontStatus { Success, BadName, BadValue, BadAlloc };

struct FontProperty {
    std::string name;
    bool isString = false;
    std::string text;    // the value of a string property (an atom's name)
    uint32_t value = 0;  // the value of any other, as the file gives it
};

enum class DrawDirection : uint8_t { LeftToRight = 0, RightToLeft = 1 };

// What QueryFont reports besides the per-character metrics, and what each
// ListFontsWithInfo reply carries.
struct FontInfo {
    xCharInfo minBounds{}, maxBounds{};  // over the characters that exist
    DrawDirection drawDirection = DrawDirection::LeftToRight;
    uint8_t minByte1 = 0, maxByte1 = 0;
    uint16_t minCharOrByte2 = 0, maxCharOrByte2 = 0;
    uint16_t defaultChar = 0;
    bool allCharsExist = false;
    int16_t fontAscent = 0, fontDescent = 0;
    std::vector<FontProperty> properties;
};

// ---- the font path ----------------------------------------------------------

// The directories of the system's bitmap fonts that exist, then
// "built-ins" (the server's own font, named "fixed").
std::vector<std::string> DefaultFontPath();
std::vector<std::string> GetFontPath();
// Each element is a directory with a readable fonts.dir (":unscaled" may
// follow it) or "built-ins".  BadValue, leaving the path as it was, when
// any element is not; the empty list restores the default path.  Cached
// information about fonts that are not open is dropped.
FontStatus SetFontPath(std::span<const std::string> elements);

// ---- open fonts -----------------------------------------------------------------

struct OpenFontResult {
    FontPtr font = nullptr;
    FontStatus status = FontStatus::BadName;
};

// The first font on the path whose name or alias matches; a font file
// already open is shared (one more reference).  BadName when nothing
// matches (names over 255 bytes never do) or the matching file is missing,
// BadAlloc when it exists but cannot be read as a font.
OpenFontResult OpenFont(std::string_view name);
// One more reference of an open font, for whatever draws with it (a GC):
// the font outlives its id until that reference is dropped with CloseFont.
// Fonts the library did not open (the built-in one) are not counted.
void ReferenceFont(FontPtr font);
// Drops one reference of a font from OpenFont or ReferenceFont; freed at
// the last.  BuiltinFont() is never freed.
void CloseFont(FontPtr font);
// "fixed" from the path, else the built-in font; never null.  Open: close
// it when done.
FontPtr OpenDefaultFont();

// Null for a font that is neither open nor the built-in font.
const FontInfo *QueryFontInfo(FontPtr font);
// The per-character metrics in QueryFont's order (the matrix row by row),
// all zero for characters that do not exist.
std::vector<xCharInfo> QueryFontCharInfos(FontPtr font);
// A character the font lacks has all-zero metrics.
inline bool CharacterExists(const xCharInfo &m) {
    return m.leftSideBearing || m.rightSideBearing || m.characterWidth || m.ascent || m.descent ||
           m.attributes;
}
// The glyph of a character that exists, else null (no default character).
// Inline: text looks up every character it draws.
inline CharInfoPtr FontGlyph(FontPtr font, uint16_t code) {
    if (!font || !font->glyphs || code < font->firstChar || code > font->lastChar) return nullptr;
    CharInfoPtr g = &font->glyphs[code - font->firstChar];
    return CharacterExists(g->metrics) ? g : nullptr;
}

struct TextExtents {
    DrawDirection drawDirection = DrawDirection::LeftToRight;
    int16_t fontAscent = 0, fontDescent = 0;
    int16_t overallAscent = 0, overallDescent = 0;
    int32_t overallWidth = 0, overallLeft = 0, overallRight = 0;
};
// QueryTextExtents: missing characters are the default character, or are
// ignored when that is missing too.
TextExtents QueryTextExtents(FontPtr font, std::span<const uint16_t> chars);

// ---- listing --------------------------------------------------------------------

// At most maxNames lowered names (fonts and aliases) matching the pattern,
// each once, in path order; none for a pattern over 255 bytes.
std::vector<std::string> ListFonts(std::string_view pattern, std::size_t maxNames);

struct FontNameInfo {
    std::string name;
    FontInfo info;
};
// As ListFonts, with each font's information; names whose font cannot be
// read are left out.  Aliases matched by a wildcard are named by the font
// they lead to, those named exactly by themselves.
std::vector<FontNameInfo> ListFontsWithInfo(std::string_view pattern, std::size_t maxNames);

}  // namespace em8::server
