/*
 * Draws runs of glyphs, either straight into the raster through DirectGlyphs or, when forGC
 * declines the GC, one bitmap at a time through the GC's PushPixels slot. Plain glyphs go to one
 * path or the other with the GC as it stands. Image text also paints a background box behind the
 * glyphs, so its slower path overrides the GC twice: first to fill the box in the background
 * pixel, then to push the glyphs in the foreground pixel.
 */
#include "mi/glyph_blt.h"

#include <algorithm>
#include <climits>

#include "fonts.h"
#include "mi/glyph_direct.h"
#include "mi/span_emit.h"

namespace em8::draw {

long pushGlyphs(DrawablePtr pDraw, GCPtr pGC, long x, long y, unsigned nglyph, CharInfoPtr *ppci) {
    for (unsigned i = 0; i < nglyph; ++i) {
        const CharInfoRec *ci = ppci[i];
        if (!ci) continue;
        const xCharInfo &m = ci->metrics;
        int w = m.rightSideBearing - m.leftSideBearing;
        int h = m.ascent + m.descent;
        // The origin is on the baseline, so the bitmap's top left is found from the bearings: with
        // x 100, y 50, left bearing -2 and ascent 10 it lands at (98, 40).
        long gx = x + m.leftSideBearing, gy = y - m.ascent;
        // A glyph whose position no longer fits the slot's int arguments
        // lies far outside any drawable; it is skipped, not wrapped.
        bool placeable = gx >= INT16_MIN * 4L && gx <= INT16_MAX * 4L && gy >= INT16_MIN * 4L &&
                         gy <= INT16_MAX * 4L;
        if (w > 0 && h > 0 && ci->bits && placeable) {
            // The glyph's rows are laid out as a depth-1 pixmap's are.
            PixmapRec bitmap{};
            bitmap.drawable.type = DRAWABLE_PIXMAP;
            bitmap.drawable.depth = 1;
            bitmap.drawable.bitsPerPixel = 1;
            bitmap.drawable.width = static_cast<uint16_t>(w);
            bitmap.drawable.height = static_cast<uint16_t>(h);
            bitmap.drawable.pScreen = pDraw->pScreen;
            bitmap.refcnt = 1;
            // Rows are padded to 32 bits: a width of 9 takes 4 bytes, a width of 33 takes 8.
            bitmap.devKind = (w + 31) / 32 * 4;
            bitmap.devPrivate = ci->bits;
            pGC->ops->PushPixels(pGC, &bitmap, pDraw, w, h, static_cast<int>(gx),
                                 static_cast<int>(gy));
        }
        // Glyphs without ink, such as a space, and skipped ones still advance x; only a null entry
        // adds nothing, as in the width sum of miImageGlyphBlt.
        x += m.characterWidth;
    }
    return x;
}

}  // namespace em8::draw

extern "C" void miPolyGlyphBlt(DrawablePtr pDraw, GCPtr pGC, int x, int y, unsigned int nglyph,
                               CharInfoPtr *ppci, void *pglyphBase) {
    using namespace em8::draw;
    (void)pglyphBase;  // the bits hang off each glyph
    recordCall("miPolyGlyphBlt", {asArg(pDraw), asArg(pGC)});
    if (!ppci) return;
    if (auto direct = DirectGlyphs::forGC(pDraw, pGC, false)) {
        direct->poly(x, y, nglyph, ppci);
        return;
    }
    pushGlyphs(pDraw, pGC, x, y, nglyph, ppci);
}

extern "C" void miImageGlyphBlt(DrawablePtr pDraw, GCPtr pGC, int x, int y, unsigned int nglyph,
                                CharInfoPtr *ppci, void *pglyphBase) {
    using namespace em8::draw;
    (void)pglyphBase;
    recordCall("miImageGlyphBlt", {asArg(pDraw), asArg(pGC)});
    if (!ppci || nglyph == 0) return;
    long width = 0;
    int ascent = 0, descent = 0;
    for (unsigned i = 0; i < nglyph; ++i) {
        if (!ppci[i]) continue;
        width += ppci[i]->metrics.characterWidth;
        ascent = std::max<int>(ascent, ppci[i]->metrics.ascent);
        descent = std::max<int>(descent, ppci[i]->metrics.descent);
    }
    // The font's own ascent and descent replace the maxima of the glyphs, so the box height does
    // not depend on which characters are drawn.
    if (pGC->font) ascent = pGC->font->ascent, descent = pGC->font->descent;
    if (auto direct = DirectGlyphs::forGC(pDraw, pGC, true)) {
        direct->image(x, y, std::min<long>(x, x + width), std::max<long>(x, x + width), ascent,
                      descent, nglyph, ppci);
        return;
    }

    GCOverride solid(pGC, pDraw);
    // Read before the override puts the background pixel in its place, since the glyphs need it
    // afterwards.
    uint32_t fg = pGC->fgPixel;
    solid.function(GXcopy);
    solid.fillStyle(FillSolid);
    solid.foreground(pGC->bgPixel);
    solid.apply();
    // The background box, trimmed to the clip box (in drawable
    // coordinates) so that its 16-bit fields cannot wrap.
    ClipBox clip = clipExtents(pDraw, pGC);
    Origin o = drawOrigin(pDraw, pGC);
    // A negative total width puts the box to the left of x, hence the min and max. With clip x 0
    // to 100 and origin 10, the limits are -10 and 90, so text from 80 to 120 gets a box from 80
    // to 90.
    long bx1 = std::max(std::min<long>(x, x + width), clip.x1 - o.x);
    long bx2 = std::min(std::max<long>(x, x + width), clip.x2 - o.x);
    long by1 = std::max<long>(long{y} - ascent, clip.y1 - o.y);
    long by2 = std::min<long>(long{y} + descent, clip.y2 - o.y);
    if (bx1 < bx2 && by1 < by2) {
        xRectangle box{static_cast<int16_t>(bx1), static_cast<int16_t>(by1),
                       static_cast<uint16_t>(bx2 - bx1), static_cast<uint16_t>(by2 - by1)};
        pGC->ops->PolyFillRect(pDraw, pGC, 1, &box);
    }
    solid.foreground(fg);
    solid.apply();
    // Runs even when the box was empty, because ink may reach outside the background box.
    pushGlyphs(pDraw, pGC, x, y, nglyph, ppci);
}
