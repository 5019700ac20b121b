// Text: the GC's font's glyphs for the characters, drawn through the GC's
// glyph slots.  A 16-bit character is taken as its code (first byte in the
// high half).
#include <vector>

#include "mi/glyph_blt.h"
#include "mi/span_emit.h"

namespace em8::draw {
namespace {

// The glyphs of one string, in storage reused from string to string (the
// server draws on one thread, and glyph blits draw no text).
template <class Char>
std::vector<CharInfoPtr> &textGlyphs(GCPtr pGC, int count, const Char *chars) {
    static std::vector<CharInfoPtr> glyphs;
    glyphsFor(pGC->font, chars, chars ? count : 0, glyphs);
    return glyphs;
}

long advance(const std::vector<CharInfoPtr> &glyphs) {
    long w = 0;
    for (CharInfoPtr ci : glyphs) w += ci->metrics.characterWidth;
    return w;
}

template <class Char>
int polyText(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, const Char *chars) {
    std::vector<CharInfoPtr> &glyphs = textGlyphs(pGC, count, chars);
    if (glyphs.empty()) return x;
    pGC->ops->PolyGlyphBlt(pDraw, pGC, x, y, static_cast<unsigned>(glyphs.size()), glyphs.data(),
                           nullptr);
    return static_cast<int>(x + advance(glyphs));
}

template <class Char>
void imageText(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, const Char *chars) {
    std::vector<CharInfoPtr> &glyphs = textGlyphs(pGC, count, chars);
    if (glyphs.empty()) return;
    pGC->ops->ImageGlyphBlt(pDraw, pGC, x, y, static_cast<unsigned>(glyphs.size()), glyphs.data(),
                            nullptr);
}

// Characters of 8-bit text are codes 0-255 whatever the signedness of char.
const unsigned char *asCodes(const char *chars) {
    return reinterpret_cast<const unsigned char *>(chars);
}

}  // namespace
}  // namespace em8::draw

extern "C" int miPolyText8(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, char *chars) {
    using namespace em8::draw;
    recordCall("miPolyText8", {asArg(pDraw), asArg(pGC)});
    return polyText(pDraw, pGC, x, y, count, asCodes(chars));
}

extern "C" int miPolyText16(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count,
                            unsigned short *chars) {
    using namespace em8::draw;
    recordCall("miPolyText16", {asArg(pDraw), asArg(pGC)});
    return polyText(pDraw, pGC, x, y, count, chars);
}

extern "C" void miImageText8(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count, char *chars) {
    using namespace em8::draw;
    recordCall("miImageText8", {asArg(pDraw), asArg(pGC)});
    imageText(pDraw, pGC, x, y, count, asCodes(chars));
}

extern "C" void miImageText16(DrawablePtr pDraw, GCPtr pGC, int x, int y, int count,
                              unsigned short *chars) {
    using namespace em8::draw;
    recordCall("miImageText16", {asArg(pDraw), asArg(pGC)});
    imageText(pDraw, pGC, x, y, count, chars);
}
