// What QueryFont reports about a font's glyphs as a whole.
#include <algorithm>

#include "font/loaded_font.h"

namespace em8::font {
namespace {

// Each field is bounded on its own, so the results may mix values of several glyphs. Both must
// start from a real glyph's metrics: starting from zeros would drag the smallest width of a font 6
// to 8 wide down to 0.
void widen(xCharInfo &lo, xCharInfo &hi, const xCharInfo &m) {
    auto both = [](int16_t &l, int16_t &h, int16_t v) {
        l = std::min(l, v);
        h = std::max(h, v);
    };
    both(lo.leftSideBearing, hi.leftSideBearing, m.leftSideBearing);
    both(lo.rightSideBearing, hi.rightSideBearing, m.rightSideBearing);
    both(lo.characterWidth, hi.characterWidth, m.characterWidth);
    both(lo.ascent, hi.ascent, m.ascent);
    both(lo.descent, hi.descent, m.descent);
    lo.attributes = std::min(lo.attributes, m.attributes);
    hi.attributes = std::max(hi.attributes, m.attributes);
}

}  // namespace

// With rangesGiven the ranges must already stand in info, since the existence check at the end
// reads them.
void describeGlyphs(const FontRec &rec, server::FontInfo &info, bool rangesGiven) {
    bool any = false;
    long leftward = 0, rightward = 0;
    unsigned b1lo = 0xff, b1hi = 0, b2lo = 0xff, b2hi = 0;
    xCharInfo lo{}, hi{};
    for (unsigned code = rec.firstChar; rec.glyphs && code <= rec.lastChar; ++code) {
        const CharInfoRec &g = rec.glyphs[code - rec.firstChar];
        if (!server::CharacterExists(g.metrics)) continue;
        if (!any) lo = hi = g.metrics;
        any = true;
        widen(lo, hi, g.metrics);
        (g.metrics.characterWidth < 0 ? leftward : rightward) += 1;
        b1lo = std::min(b1lo, code >> 8), b1hi = std::max(b1hi, code >> 8);
        b2lo = std::min(b2lo, code & 0xff), b2hi = std::max(b2hi, code & 0xff);
    }
    info.minBounds = lo;
    info.maxBounds = hi;
    info.drawDirection =
        leftward > rightward ? server::DrawDirection::RightToLeft : server::DrawDirection::LeftToRight;
    // Rows and columns widen separately: glyphs at 0x0141 and 0x0220 give rows 1-2 and columns
    // 0x20-0x41, a matrix that also holds 0x0120.
    if (!rangesGiven) {
        // Without glyphs the lows would stay at 0xff, above highs of 0; zeroing them leaves the
        // single code 0.
        if (!any) b1lo = b2lo = 0;
        info.minByte1 = static_cast<uint8_t>(b1lo);
        info.maxByte1 = static_cast<uint8_t>(b1hi);
        info.minCharOrByte2 = static_cast<uint16_t>(b2lo);
        info.maxCharOrByte2 = static_cast<uint16_t>(b2hi);
    }
    // Every character of the matrix (or linear range) exists.
    bool all = any;
    // The counters are wider than the fields, so a range ending at 0xff or 0xffff still ends the
    // loop.
    for (unsigned b1 = info.minByte1; b1 <= info.maxByte1 && all; ++b1)
        for (unsigned b2 = info.minCharOrByte2; b2 <= info.maxCharOrByte2 && all; ++b2)
            all = server::FontGlyph(const_cast<FontPtr>(&rec), static_cast<uint16_t>(b1 << 8 | b2)) != nullptr;
    info.allCharsExist = all;
}

}  // namespace em8::font
