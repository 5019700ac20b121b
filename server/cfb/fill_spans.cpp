// The nine span fillers.  Spans come in screen coordinates (pixmap
// coordinates for pixmaps) and are clipped to the composite clip before
// anything is written.  Tiles and stipples repeat from the GC's pattern
// origin relative to the drawable.  The 32-bit variants read the pattern
// that validation widened and rotated to the pattern origin; the general
// ("unnatural") ones read the GC's own pattern.
#include "cfb/cfb_internal.h"
#include "cfb/journal_calls.h"
#include "cfb/fill_rows.h"

namespace em8::cfb {
namespace {

// Journals the call with its spans. The entry points call it before drawing; while recording, it
// reads n elements of both ppt and pw.
void record(const char *name, DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
            int fSorted) {
    recordSpanCall(name, {asArg(pDraw), asArg(pGC), n, fSorted}, n, ppt, pw);
}

// Where the pattern's (0, 0) lies, in the coordinates the spans use.
struct PatternOrigin {
    int x, y;
};
// The GC's origin is relative to the drawable, while spans are absolute. A patOrg.x of 2 in a
// window at x = 100 gives 102, the column where pattern column 0 falls.
PatternOrigin patternOrigin(DrawablePtr pDraw, GCPtr pGC) {
    return {pGC->patOrg.x + pDraw->x, pGC->patOrg.y + pDraw->y};
}

// The same private slot can hold a rotated tile or a rotated stipple, so the pixel size tells
// whether it suits a tile fill. Zero sizes are refused because the lookups take remainders by
// width and height.
bool usableRotatedTile(PixmapPtr p) {
    return p && p->drawable.bitsPerPixel == 8 && p->drawable.width > 0 && p->drawable.height > 0;
}
// Counterpart for stipples: one bit per pixel, so a rotated tile in the slot is turned down.
bool usableRotatedStipple(PixmapPtr p) {
    return p && p->drawable.bitsPerPixel == 1 && p->drawable.width > 0 && p->drawable.height > 0;
}

// Falls back to one constant pixel when there is no readable 8-bit tile: tilePixel if the GC's
// tile is a pixel, otherwise the foreground. The early return works because a new TileLookup has
// isPixel set.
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

// The origin stays at (0, 0) because the rotation is already in the pixmap's contents; adding the
// pattern origin here would shift it twice. Callers check usableRotatedTile first.
TileLookup rotatedTile(PixmapPtr rot) {
    TileLookup t;
    t.tile = rasterOf(rot);
    t.isPixel = false;
    return t;
}

// Without a usable stipple the default lookup is returned, whose allOnes flag makes the fill
// foreground everywhere, in opaque mode as well.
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

// As with rotated tiles, the origin is left at zero since the bits were shifted beforehand;
// callers test usableRotatedStipple first.
StippleLookup rotatedStipple(PixmapPtr rot) {
    StippleLookup s;
    s.bits = rasterOf(rot);
    s.allOnes = false;
    return s;
}

// Runs the filler over the spans' pieces inside the composite clip.
void fillWith(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt, const int *pw,
              const RowFiller &filler, bool reference = false) {
    // The fillers do no clipping of their own, so the pieces must arrive already cut to the clip
    // and the raster.
    forEachClippedSpan(privOf(pGC)->pCompositeClip, rasterOf(pDraw), n, ppt, pw,
                       [&](int, int x1, int x2, int y) {
                           if (reference)
                               filler.reference(x1, x2, y);
                           else
                               filler(x1, x2, y);
                       });
}

// The raster op and planemask are not parameters: RowFiller::tiled takes them from the GC.
void fillTile(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt, const int *pw,
              const TileLookup &t) {
    fillWith(pDraw, pGC, n, ppt, pw, RowFiller::tiled(rasterOf(pDraw), pGC, t));
}

void fillStipple(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt, const int *pw,
                 const StippleLookup &s, bool opaque) {
    fillWith(pDraw, pGC, n, ppt, pw, RowFiller::stippled(rasterOf(pDraw), pGC, s, opaque));
}

// The caller's masks replace the GC's alu and planemask entirely, so they must already account for
// both.
void fillSolid(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt, const int *pw,
               uint32_t andBits, uint32_t xorBits) {
    fillWith(pDraw, pGC, n, ppt, pw, RowFiller::solid(rasterOf(pDraw), andBits, xorBits));
}

// Solid copy, the commonest fill: each clipped piece one memset.
void fillSolidCopy(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt, const int *pw) {
    const Raster r = rasterOf(pDraw);
    const uint32_t xorBits = privOf(pGC)->xor_;
    // A byte store would cover eight pixels at depth 1, so other pixel sizes go through the
    // general filler. An and mask of 0 leaves just xorBits, which is the same copy.
    if (r.bitsPerPixel != 8) {
        fillSolid(pDraw, pGC, n, ppt, pw, 0, xorBits);
        return;
    }
    const auto pixel = uint8_t(xorBits);
    forEachClippedSpan(privOf(pGC)->pCompositeClip, r, n, ppt, pw,
                       [&](int, int x1, int x2, int y) {
                           // Counts on x1 <= x2, since a negative difference would become a huge
                           // size_t.
                           std::memset(r.row(y) + x1, pixel, std::size_t(x2 - x1));
                       });
}

}  // namespace

// Chooses by fill style, then prefers the rotated pattern and falls back to the GC's own. The two
// differ in origin: the rotated one is read from (0, 0), the GC's own from patternOrigin.
RowFiller fillerForState(DrawablePtr pDraw, GCPtr pGC) {
    cfbPrivGCPtr priv = privOf(pGC);
    PixmapPtr rot = priv->pRotatedPixmap;
    const Raster r = rasterOf(pDraw);
    switch (pGC->fillStyle) {
    case FillTiled:
        return RowFiller::tiled(r, pGC,
                                usableRotatedTile(rot) ? rotatedTile(rot) : generalTile(pDraw, pGC));
    case FillStippled:
    case FillOpaqueStippled:
        return RowFiller::stippled(
            r, pGC, usableRotatedStipple(rot) ? rotatedStipple(rot) : generalStipple(pDraw, pGC),
            pGC->fillStyle == FillOpaqueStippled);
    // Solid fills use the masks already reduced from alu, foreground and planemask, so these must
    // be current when this is called.
    default: return RowFiller::solid(r, priv->and_, priv->xor_);
    }
}

// Takes the same filler either way; FillPath::reference forces its pixel-by-pixel routine even on
// an 8-bit raster, so the results of the two can be compared.
void fillSpansForState(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt,
                       const int *pw, FillPath path) {
    fillWith(pDraw, pGC, n, ppt, pw, fillerForState(pDraw, pGC), path == FillPath::reference);
}

}  // namespace em8::cfb

using namespace em8::cfb;

extern "C" {

// Suits a GC whose reduced and mask is zero: and_ is not consulted, and xor_ is stored as the
// pixel.
void cfbSolidSpansCopy(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                       int fSorted) {
    record("cfbSolidSpansCopy", pDraw, pGC, n, ppt, pw, fSorted);
    fillSolidCopy(pDraw, pGC, n, ppt, pw);
}

void cfbSolidSpansXor(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                      int fSorted) {
    record("cfbSolidSpansXor", pDraw, pGC, n, ppt, pw, fSorted);
    // An and mask of all ones keeps the whole destination and flips the bits of xor_: 0x5a with
    // xor_ 0x0f becomes 0x55.
    fillSolid(pDraw, pGC, n, ppt, pw, ~0u, privOf(pGC)->xor_);
}

// Works for any reduced raster op: with and_ 0xf0 and xor_ 0x0c, 0xa7 becomes 0xac. The shared
// operations table also falls back to it when the GC has no span filler chosen.
void cfbSolidSpansGeneral(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                          int fSorted) {
    record("cfbSolidSpansGeneral", pDraw, pGC, n, ppt, pw, fSorted);
    fillSolid(pDraw, pGC, n, ppt, pw, privOf(pGC)->and_, privOf(pGC)->xor_);
}

// The raster op still comes from the GC, through RowFiller::tiled; copying is not forced here, and
// a copy op merely takes the shorter route in the row filler.
void cfbTile32FSCopy(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                     int fSorted) {
    record("cfbTile32FSCopy", pDraw, pGC, n, ppt, pw, fSorted);
    PixmapPtr rot = privOf(pGC)->pRotatedPixmap;
    fillTile(pDraw, pGC, n, ppt, pw,
             usableRotatedTile(rot) ? rotatedTile(rot) : generalTile(pDraw, pGC));
}

// A rotated tile is at least 4 pixels wide when its width is a power of two, as narrower ones are
// widened to a word; width 4 or 8 then lets one eight-byte pattern serve the whole row.
void cfbTile32FSGeneral(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                        int fSorted) {
    record("cfbTile32FSGeneral", pDraw, pGC, n, ppt, pw, fSorted);
    PixmapPtr rot = privOf(pGC)->pRotatedPixmap;
    fillTile(pDraw, pGC, n, ppt, pw,
             usableRotatedTile(rot) ? rotatedTile(rot) : generalTile(pDraw, pGC));
}

// Ignores the rotated pixmap even if one is present, and applies the pattern origin at lookup time
// instead.
void cfbUnnaturalTileFS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                        int fSorted) {
    record("cfbUnnaturalTileFS", pDraw, pGC, n, ppt, pw, fSorted);
    fillTile(pDraw, pGC, n, ppt, pw, generalTile(pDraw, pGC));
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

// Transparent whatever the GC's fillStyle says: clear stipple bits leave the destination alone.
void cfb8Stipple32FS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                     int fSorted) {
    record("cfb8Stipple32FS", pDraw, pGC, n, ppt, pw, fSorted);
    fillRotatedStipple(pDraw, pGC, n, ppt, pw, false);
}

// Opaque regardless of fillStyle: clear bits are painted with the background through the same
// raster op.
void cfb8OpaqueStipple32FS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                           int fSorted) {
    record("cfb8OpaqueStipple32FS", pDraw, pGC, n, ppt, pw, fSorted);
    fillRotatedStipple(pDraw, pGC, n, ppt, pw, true);
}

void cfbUnnaturalStippleFS(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pw,
                           int fSorted) {
    record("cfbUnnaturalStippleFS", pDraw, pGC, n, ppt, pw, fSorted);
    // One routine serves both stipple styles, so opacity is read from the GC here; a style other
    // than FillOpaqueStippled is drawn as transparent.
    fillStipple(pDraw, pGC, n, ppt, pw, generalStipple(pDraw, pGC),
                pGC->fillStyle == FillOpaqueStippled);
}

}  // extern "C"
