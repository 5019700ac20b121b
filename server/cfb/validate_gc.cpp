// Validation of a GC that draws with the renderer's plain vector: composite
// clip, reduced raster op, rotated pattern and the span filler.
#include "cfb/cfb_internal.h"
#include "cfb/journal_calls.h"
#include "cfb/raster.h"
#include "mi/gc_internal.h"

namespace em8::cfb {
namespace {

// Besides these bits, a new drawable, a moved origin or a missing composite clip also makes
// cfbValidateGC recompute the clip.
constexpr uint32_t clipChanges = GCSubwindowMode | GCClipXOrigin | GCClipYOrigin | GCClipMask;
// Raster op, foreground and plane mask are the three inputs of reduceRasterOp, so a change to one
// of them makes the reduced values stale.
constexpr uint32_t ropChanges = GCFunction | GCForeground | GCPlaneMask;
constexpr uint32_t patternChanges =
    GCFillStyle | GCTile | GCStipple | GCTileStipXOrigin | GCTileStipYOrigin;

// Clearing the lowest set bit leaves zero only for a single bit: 8 & 7 is 0, but 6 & 5 is 4. The v
// > 0 test keeps out 0, which would pass the mask test.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

bool fullPlaneMask(uint32_t pm) { return (pm & 0xff) == 0xff; }

// The pointer must become null with the pixmap gone, since chooseFiller reads it to decide whether
// a rotated copy exists.
void releaseRotated(GCPtr pGC, cfbPrivGCPtr priv) {
    if (!priv->pRotatedPixmap) return;
    pGC->pScreen->DestroyPixmap(priv->pRotatedPixmap);
    priv->pRotatedPixmap = nullptr;
}

// Holds the GC's tile or stipple rotated to the pattern origin (screen
// coordinates) when the 32-bit fillers can use it, else nothing.
void rotatePattern(GCPtr pGC, cfbPrivGCPtr priv, DrawablePtr pDraw) {
    // The pattern origin is relative to the drawable, so patOrg.x 3 in a window at x 10 rotates by
    // 13. That is why a move alone requires a new rotation.
    const int xrot = pGC->patOrg.x + pDraw->x, yrot = pGC->patOrg.y + pDraw->y;
    if (pGC->fillStyle == FillTiled && !pGC->tileIsPixel && pGC->tile &&
        pGC->tile->drawable.bitsPerPixel == 8 && rotatableTileWidth(pGC->tile->drawable.width)) {
        copyRotatePixmap(pGC->tile, &priv->pRotatedPixmap, xrot, yrot);
        return;
    }
    if ((pGC->fillStyle == FillStippled || pGC->fillStyle == FillOpaqueStippled) &&
        pGC->stipple && pGC->stipple->drawable.bitsPerPixel == 1 &&
        rotatableStippleWidth(pGC->stipple->drawable.width)) {
        copyRotateBitmap(pGC->stipple, &priv->pRotatedPixmap, xrot, yrot);
        return;
    }
    // Solid fills and unsuitable patterns end here. A tile 8 wide is a power of two but exceeds 4,
    // so its old copy is dropped and chooseFiller falls back to cfbUnnaturalTileFS.
    releaseRotated(pGC, priv);
}

}  // namespace

// Widths 1, 2 and 4 pass: a whole number of such 8-bit rows fits a 32-bit word.
bool rotatableTileWidth(int width) { return isPowerOfTwo(width) && width <= 4; }
bool rotatableStippleWidth(int width) { return isPowerOfTwo(width) && width <= 32; }

// Reads the rotated pixmap and reduced rop that cfbValidateGC stores, so it must run after both
// are up to date. The depth test tells a rotated tile (8 bits) from a rotated stipple (1 bit).
FillSpansProc chooseFiller(GCPtr pGC) {
    cfbPrivGCPtr priv = privOf(pGC);
    const PixmapPtr rot = priv->pRotatedPixmap;
    switch (pGC->fillStyle) {
    case FillTiled:
        if (!rot || rot->drawable.bitsPerPixel != 8) return cfbUnnaturalTileFS;
        // Tests alu and plane mask directly, because priv->rop was reduced with the foreground
        // pixel, which a tile does not draw with.
        if (pGC->alu == GXcopy && fullPlaneMask(pGC->planemask)) return cfbTile32FSCopy;
        return cfbTile32FSGeneral;
    case FillStippled:
        if (!rot || rot->drawable.bitsPerPixel != 1) return cfbUnnaturalStippleFS;
        return cfb8Stipple32FS;
    case FillOpaqueStippled:
        if (!rot || rot->drawable.bitsPerPixel != 1) return cfbUnnaturalStippleFS;
        return cfb8OpaqueStipple32FS;
    default:
        if (priv->rop == GXcopy) return cfbSolidSpansCopy;
        if (priv->rop == GXxor) return cfbSolidSpansXor;
        return cfbSolidSpansGeneral;
    }
}

}  // namespace em8::cfb

extern "C" void cfbValidateGC(GCPtr pGC, uint32_t changes, DrawablePtr pDraw) {
    using namespace em8::cfb;
    recordCall("cfbValidateGC", {asArg(pGC), asArg(changes), asArg(pDraw)});
    cfbPrivGCPtr priv = privOf(pGC);

    const bool newDrawable = (pDraw->serialNumber & DRAWABLE_SERIAL_BITS) !=
                             (pGC->serialNumber & DRAWABLE_SERIAL_BITS);
    const bool moved = pGC->lastWinOrg.x != pDraw->x || pGC->lastWinOrg.y != pDraw->y;
    // Must follow the comparison above; stored earlier, the new origin would hide every move.
    pGC->lastWinOrg = DDXPointRec{pDraw->x, pDraw->y};

    if ((changes & clipChanges) || newDrawable || moved || !priv->pCompositeClip) {
        em8::mi::computeCompositeClip(pGC, pDraw);
        priv->oneRect = priv->pCompositeClip && REGION_NUM_RECTS(priv->pCompositeClip) == 1;
    }
    if (changes & ropChanges)
        priv->rop = uint8_t(reduceRasterOp(pGC->alu, pGC->fgPixel, pGC->planemask, &priv->and_,
                                           &priv->xor_));
    if ((changes & patternChanges) || newDrawable || moved) rotatePattern(pGC, priv, pDraw);
    priv->fillSpans = chooseFiller(pGC);
}
