// Drawing glyphs of a font, shared by the text and glyph routines.
#pragma once

#include <vector>

#include "fonts.h"
#include "host/services.h"

namespace em8::draw {

// Pushes each glyph's bitmap through the GC's PushPixels slot, the first
// glyph's origin at (x, y) (drawable coordinates); returns the x after the
// last glyph.
long pushGlyphs(DrawablePtr pDraw, GCPtr pGC, long x, long y, unsigned nglyph, CharInfoPtr *ppci);

// The glyphs of the font for the character codes, in `out` (emptied
// first); codes the font lacks take its default character, or are dropped
// when it has none.
template <class Char>
void glyphsFor(FontPtr font, const Char *codes, int count, std::vector<CharInfoPtr> &out) {
    out.clear();
    if (!font || !font->glyphs || count <= 0 || font->lastChar < font->firstChar) return;
    const CharInfoPtr fallback = server::FontGlyph(font, font->defaultChar);
    for (int i = 0; i < count; ++i) {
        const unsigned code = codes[i];
        CharInfoPtr ci =
            code > 0xffff ? nullptr : server::FontGlyph(font, static_cast<uint16_t>(code));
        if (!ci) ci = fallback;
        if (ci) out.push_back(ci);
    }
}

}  // namespace em8::draw
