// Drawing glyphs of a font, shared by the text and glyph routines.
#pragma once

#include <vector>

#include "host/services.h"

namespace em8::draw {

// Pushes each glyph's bitmap through the GC's PushPixels slot, the first
// glyph's origin at (x, y) (drawable coordinates); returns the x after the
// last glyph.
long pushGlyphs(DrawablePtr pDraw, GCPtr pGC, long x, long y, unsigned nglyph, CharInfoPtr *ppci);

// The glyphs of the font for the character codes; codes the font lacks
// take its default character, or are dropped when it has none.
std::vector<CharInfoPtr> glyphsFor(FontPtr font, const unsigned *codes, int count);

}  // namespace em8::draw
