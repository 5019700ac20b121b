// The server's built-in font: fixed width, 6 × 13 cells (ascent 10,
// descent 3), glyphs built once from the artwork into the glyph format of
// host/font.h: rows padded to 32 bits, least significant bit first.
#include <array>
#include <cstring>

#include "font/glyph_art.h"
#include "server.h"

namespace em8::server {
namespace {

constexpr int kCellWidth = 6;
constexpr int kFontAscent = 10;
constexpr int kFontDescent = 3;
constexpr int kRowBytes = 4;
constexpr int kGlyphs = font::kLastChar - font::kFirstChar + 1;
constexpr int kGlyphBytes = font::kArtRows * kRowBytes;

// rec points into glyphs, and glyphs into bits, so a copied or moved object would still point into
// the old one. It has to stay where it was built.
struct BuiltFont {
    FontRec rec{};
    std::array<CharInfoRec, kGlyphs> glyphs{};
    std::array<unsigned char, kGlyphs * kGlyphBytes> bits{};

    BuiltFont() {
        // Shared by every glyph, hence equal minbounds and maxbounds: the font is fixed width.
        xCharInfo metrics{
            0, font::kArtWidth, kCellWidth, font::kArtAscent, font::kArtRows - font::kArtAscent, 0};
        for (int g = 0; g < kGlyphs; ++g) {
            unsigned char *glyphBits = bits.data() + g * kGlyphBytes;
            const char *art = font::kGlyphArt[g];
            int row = 0, col = 0;
            // A space ends a row, '#' sets a pixel and any other character leaves one clear. A row
            // "#..#" sets bits 0 and 3, giving 0x09. Rows the art leaves out stay blank, as bits
            // starts zeroed.
            for (const char *c = art; *c && row < font::kArtRows; ++c) {
                if (*c == ' ') {
                    ++row, col = 0;
                    continue;
                }
                if (*c == '#' && col < font::kArtWidth)
                    glyphBits[row * kRowBytes + col / 8] |=
                        static_cast<unsigned char>(1u << (col % 8));
                ++col;
            }
            glyphs[static_cast<std::size_t>(g)] = CharInfoRec{metrics, glyphBits};
        }
        rec.ascent = kFontAscent;
        rec.descent = kFontDescent;
        rec.minbounds = metrics;
        rec.maxbounds = metrics;
        rec.firstChar = font::kFirstChar;
        rec.lastChar = font::kLastChar;
        rec.defaultChar = '?';
        rec.glyphs = glyphs.data();
    }
};

}  // namespace

// Built on the first call; later calls return the same pointer. The font is static, so callers
// must not free it.
FontPtr BuiltinFont() {
    static BuiltFont built;
    return &built.rec;
}

}  // namespace em8::server
