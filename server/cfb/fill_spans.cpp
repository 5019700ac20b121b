// The nine span fillers.  Spans come in screen coordinates (pixmap
// coordinates for pixmaps) and are clipped to the composite clip before
// anything is written.  Tiles and stipples repeat from the GC's pattern
// origin relative to the drawable.  The 32-bit variants read the pattern
// that validation widened and rotated to the pattern origin; the general
// ("unnatural") ones read the GC's own pattern.
#include "cfb/cfb_internal.h"
#include "cfb/journal_calls.h"
#include "cfb/raster.h"

namespace em8::cfb {
namespace {

void record(const char *name, DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
            int fSorted) {
    recordSpanCall(name, {asArg(pDraw), asArg(pGC), n, fSorted}, n, ppt, pw);
}

// Where the pattern's (0, 0) lies, in the coordinates the spans use.
struct PatternOrigin {
    int x, y;
};
PatternOrigin patternOrigin(DrawablePtr pDraw, GCPtr pGC) {
    return {pGC->patOrg.x + pDraw->x, pGC->patOrg.y + pDraw->y};
}

bool usableRotatedTile(PixmapPtr p) {
    return p && p->drawable.bitsPerPixel == 8 && p->drawable.width > 0 && p->drawable.height > 0;
}
bool usableRotatedStipple(PixmapPtr p) {
    return p && p->drawable.bitsPerPixel == 1 && p->drawable.width > 0 && p->drawable.height > 0;
}

// A tile lookup in screen coordinates: a pixmap anchored at (ox, oy), or
// one pixel everywhere.
struct TileLookup {
    Raster tile;
    int ox = 0, oy = 0;
    bool isPixel = true;
    uint32_t pixel = 0;

    uint32_t at(int x, int y) const {
        if (isPixel) return pixel;
        return tile.row(floorMod(y - oy, tile.height))[floorMod(x - ox, tile.width)];
    }
};

TileLookup generalTile(DrawablePtr pDraw, GCPtr pGC) {
    TileLookup t;
    if (pGC->tileIsPixel || !pGC->tile || !pGC->tile->devPrivate ||
        pGC->tile->drawable.bitsPerPixel != 8 || pGC->tile->drawable.width == 0 ||
        pGC->tile->drawable.height == 0) {
        t.pixel = pGC->tileIsPixel ? pGC->tilePixel : pGC->fgPixel;
        return t;
    }
    const PatternOrigin o = patternOrigin(pDraw, pGC);
    t.tile = rasterOf(pGC->tile);
    t.ox = o.x, t.oy = o.y;
    t.isPixel = false;
    return t;
}

TileLookup rotatedTile(PixmapPtr rot) {
    TileLookup t;
    t.tile = rasterOf(rot);
    t.isPixel = false;
    return t;
}

// A stipple lookup in screen coordinates; no stipple means all ones.
struct StippleLookup {
    Raster bits;
    int ox = 0, oy = 0;
    bool allOnes = true;

    bool at(int x, int y) const {
        if (allOnes) return true;
        return bitAt(bits, floorMod(x - ox, bits.width), floorMod(y - oy, bits.height));
    }
};

StippleLookup generalStipple(DrawablePtr pDraw, GCPtr pGC) {
    StippleLookup s;
    PixmapPtr st = pGC->stipple;
    if (!st || !st->devPrivate || st->drawable.bitsPerPixel != 1 || st->drawable.width == 0 ||
        st->drawable.height == 0)
        return s;
    const PatternOrigin o = patternOrigin(pDraw, pGC);
    s.bits = rasterOf(st);
    s.ox = o.x, s.oy = o.y;
    s.allOnes = false;
    return s;
}

StippleLookup rotatedStipple(PixmapPtr rot) {
    StippleLookup s;
    s.bits = rasterOf(rot);
    s.allOnes = false;
    return s;
}

void fillTile(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt, const int *pw,
              const TileLookup &t, bool plainCopy) {
    if (plainCopy) {
        fillSpansWith(pDraw, pGC, n, ppt, pw,
                      [&](int x, int y, uint8_t) { return uint8_t(t.at(x, y)); });
        return;
    }
    const int alu = pGC->alu;
    const uint32_t pm = pGC->planemask;
    fillSpansWith(pDraw, pGC, n, ppt, pw,
                  [&](int x, int y, uint8_t d) { return blendPixel(alu, pm, t.at(x, y), d); });
}

void fillStipple(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt, const int *pw,
                 const StippleLookup &s, bool opaque) {
    const int alu = pGC->alu;
    const uint32_t pm = pGC->planemask, fg = pGC->fgPixel, bg = pGC->bgPixel;
    fillSpansWith(pDraw, pGC, n, ppt, pw, [&](int x, int y, uint8_t d) {
        if (s.at(x, y)) return blendPixel(alu, pm, fg, d);
        return opaque ? blendPixel(alu, pm, bg, d) : d;
    });
}

}  // namespace

void fillSpansForState(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt,
                       const int *pw) {
    cfbPrivGCPtr priv = privOf(pGC);
    PixmapPtr rot = priv->pRotatedPixmap;
    switch (pGC->fillStyle) {
    case FillTiled:
        fillTile(pDraw, pGC, n, ppt, pw,
                 usableRotatedTile(rot) ? rotatedTile(rot) : generalTile(pDraw, pGC),
                 pGC->alu == GXcopy && (pGC->planemask & 0xff) == 0xff);
        return;
    case FillStippled:
    case FillOpaqueStippled:
        fillStipple(pDraw, pGC, n, ppt, pw,
                    usableRotatedStipple(rot) ? rotatedStipple(rot) : generalStipple(pDraw, pGC),
                    pGC->fillStyle == FillOpaqueStippled);
        return;
    default: {
        const uint8_t a = uint8_t(priv->and_), x = uint8_t(priv->xor_);
        fillSpansWith(pDraw, pGC, n, ppt, pw,
                      [a, x](int, int, uint8_t d) { return uint8_t((d & a) ^ x); });
    }
    }
}

}  // namespace em8::cfb

using namespace em8::cfb;

extern "C" {

void cfbSolidSpansCopy(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                       int fSorted) {
    record("cfbSolidSpansCopy", pDraw, pGC, n, ppt, pw, fSorted);
    const uint8_t v = uint8_t(privOf(pGC)->xor_);
    fillSpansWith(pDraw, pGC, n, ppt, pw, [v](int, int, uint8_t) { return v; });
}

void cfbSolidSpansXor(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                      int fSorted) {
    record("cfbSolidSpansXor", pDraw, pGC, n, ppt, pw, fSorted);
    const uint8_t v = uint8_t(privOf(pGC)->xor_);
    fillSpansWith(pDraw, pGC, n, ppt, pw, [v](int, int, uint8_t d) { return uint8_t(d ^ v); });
}

void cfbSolidSpansGeneral(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                          int fSorted) {
    record("cfbSolidSpansGeneral", pDraw, pGC, n, ppt, pw, fSorted);
    const uint8_t a = uint8_t(privOf(pGC)->and_), x = uint8_t(privOf(pGC)->xor_);
    fillSpansWith(pDraw, pGC, n, ppt, pw,
                  [a, x](int, int, uint8_t d) { return uint8_t((d & a) ^ x); });
}

void cfbTile32FSCopy(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                     int fSorted) {
    record("cfbTile32FSCopy", pDraw, pGC, n, ppt, pw, fSorted);
    PixmapPtr rot = privOf(pGC)->pRotatedPixmap;
    fillTile(pDraw, pGC, n, ppt, pw,
             usableRotatedTile(rot) ? rotatedTile(rot) : generalTile(pDraw, pGC), true);
}

void cfbTile32FSGeneral(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                        int fSorted) {
    record("cfbTile32FSGeneral", pDraw, pGC, n, ppt, pw, fSorted);
    PixmapPtr rot = privOf(pGC)->pRotatedPixmap;
    fillTile(pDraw, pGC, n, ppt, pw,
             usableRotatedTile(rot) ? rotatedTile(rot) : generalTile(pDraw, pGC), false);
}

void cfbUnnaturalTileFS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                        int fSorted) {
    record("cfbUnnaturalTileFS", pDraw, pGC, n, ppt, pw, fSorted);
    fillTile(pDraw, pGC, n, ppt, pw, generalTile(pDraw, pGC), false);
}

// The 32-pixel stipple fillers read the stipple already rotated to the
// pattern origin, or the GC's own one when validation left none usable.
static void fillRotatedStipple(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                               bool opaque) {
    PixmapPtr rot = privOf(pGC)->pRotatedPixmap;
    fillStipple(pDraw, pGC, n, ppt, pw,
                usableRotatedStipple(rot) ? rotatedStipple(rot) : generalStipple(pDraw, pGC),
                opaque);
}

void cfb8Stipple32FS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                     int fSorted) {
    record("cfb8Stipple32FS", pDraw, pGC, n, ppt, pw, fSorted);
    fillRotatedStipple(pDraw, pGC, n, ppt, pw, false);
}

void cfb8OpaqueStipple32FS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                           int fSorted) {
    record("cfb8OpaqueStipple32FS", pDraw, pGC, n, ppt, pw, fSorted);
    fillRotatedStipple(pDraw, pGC, n, ppt, pw, true);
}

void cfbUnnaturalStippleFS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                           int fSorted) {
    record("cfbUnnaturalStippleFS", pDraw, pGC, n, ppt, pw, fSorted);
    fillStipple(pDraw, pGC, n, ppt, pw, generalStipple(pDraw, pGC),
                pGC->fillStyle == FillOpaqueStippled);
}

}  // extern "C"
