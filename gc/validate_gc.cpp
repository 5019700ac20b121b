// GC validation.  A GC used on a pixmap or an undrawable window is handed to
// the renderer's plain operations and never translated.  A GC used on a
// window keeps the module's operations: the renderer's state (composite
// clip, rotated pattern, reduced raster op) is brought up to date here, and
// only routines that draw through the module's operations are chosen.
#include "gc/validate_gc.h"

#include "translate/translate.h"

namespace {

constexpr uint32_t kAllComponents = GCAllBits;
constexpr uint32_t kClipComponents = GCSubwindowMode | GCClipXOrigin | GCClipYOrigin | GCClipMask;

// What one validation has to redo.
struct Pending {
    bool rotate = false;  // the pattern origin on the drawable may have moved
    bool rop = false;     // an input of the reduced raster op changed
    bool line = false;    // choose the line and arc routines again
    bool span = false;    // choose the span filler again (and rotate again)
    bool copy = false;    // the GC needs its own vector even if no slot changes
};

bool isPowerOfTwoUpTo32(unsigned width) {
    return width != 0 && width <= 32 && (width & (width - 1)) == 0;
}

bool drawableChanged(const GC *pGC, const DrawableRec *pDraw) {
    return pDraw->serialNumber != (pGC->serialNumber & DRAWABLE_SERIAL_BITS);
}

int boxCount(const RegionRec *pRegion) {
    return pRegion->data == nullptr ? 1 : static_cast<int>(pRegion->data->numRects);
}

bool copyOnAllPlanes(const GC *pGC) {
    return pGC->alu == GXcopy && (pGC->planemask & 0xff) == 0xff;
}

// The state in which the solid filler may stand in the FillSpans slot.
bool solidCopyOnAllPlanes(const GC *pGC, const cfbPrivGC *cfbPriv) {
    return pGC->fillStyle == FillSolid && cfbPriv->rop == GXcopy && copyOnAllPlanes(pGC);
}

// True when the GC carries a filler that is right only for a copy on all
// planes (the solid fast path, the copying tile filler) but no longer does
// such a copy.
bool copyFillerOutlived(const GC *pGC, const cfbPrivGC *cfbPriv, const em8to24GCPrivRec *priv) {
    if (pGC->ops->FillSpans == em8to24SolidFillSpans && !solidCopyOnAllPlanes(pGC, cfbPriv))
        return true;
    return priv->FillSpans == cfbTile32FSCopy && !copyOnAllPlanes(pGC);
}

void releaseRotatedPattern(GCPtr pGC, cfbPrivGCPtr cfbPriv) {
    if (cfbPriv->pRotatedPixmap == nullptr) return;
    pGC->pScreen->DestroyPixmap(cfbPriv->pRotatedPixmap);
    cfbPriv->pRotatedPixmap = nullptr;
}

// Stipples of a power-of-two width up to 32 are replaced by a copy widened
// to 32 pixels, which the 32-bit stipple fillers need.
void widenStipple(GCPtr pGC) {
    PixmapPtr stipple = pGC->stipple;
    if (stipple == nullptr || !isPowerOfTwoUpTo32(stipple->drawable.width)) return;
    PixmapPtr copy = cfbCopyPixmap(stipple);
    if (copy == nullptr) return;
    cfbPadPixmap(copy);
    pGC->pScreen->DestroyPixmap(stipple);
    pGC->stipple = copy;
}

void noteChanges(GCPtr pGC, uint32_t changes, Pending &pending) {
    while (changes != 0) {
        const uint32_t bit = changes & (~changes + 1);  // lowest set bit
        changes &= ~bit;
        switch (bit) {
            case GCFunction:
            case GCForeground:
                pending.rop = true;
                break;
            case GCPlaneMask:
                pending.rop = true;
                pending.copy = true;
                break;
            case GCLineWidth:
            case GCLineStyle:
                pending.line = true;
                break;
            case GCFillStyle:
                pending.span = true;
                pending.line = true;
                break;
            case GCTile:
                pending.span = true;
                break;
            case GCStipple:
                widenStipple(pGC);
                pending.span = true;
                break;
            case GCTileStipXOrigin:
            case GCTileStipYOrigin:
                pending.rotate = true;
                break;
            default:
                break;
        }
    }
}

// Holds the tile or stipple rotated to the pattern origin on the drawable
// (screen coordinates) when it is narrow enough for the 32-bit fillers;
// otherwise drops any rotated pattern.  A stippled GC without a stipple has
// nothing to rotate and is filled by the general stipple filler.
void rotatePattern(GCPtr pGC, cfbPrivGCPtr cfbPriv, const DrawableRec *pDraw) {
    const int xrot = pGC->patOrg.x + pDraw->x;
    const int yrot = pGC->patOrg.y + pDraw->y;
    switch (pGC->fillStyle) {
        case FillTiled:
            if (!pGC->tileIsPixel && pGC->tile != nullptr &&
                isPowerOfTwoUpTo32(pGC->tile->drawable.width * 8u)) {
                cfbCopyRotatePixmap(pGC->tile, &cfbPriv->pRotatedPixmap, xrot, yrot);
                return;
            }
            break;
        case FillStippled:
        case FillOpaqueStippled:
            if (pGC->stipple != nullptr && isPowerOfTwoUpTo32(pGC->stipple->drawable.width)) {
                mfbCopyRotatePixmap(pGC->stipple, &cfbPriv->pRotatedPixmap, xrot, yrot);
                return;
            }
            break;
        default:
            break;
    }
    releaseRotatedPattern(pGC, cfbPriv);
}

void chooseLineRoutines(GCPtr pGC, GCOps *ops) {
    ops->FillPolygon = miFillPolygon;
    ops->PolySegment = miPolySegment;
    const bool thin = pGC->lineWidth == 0;
    if (pGC->lineStyle == LineSolid) {
        ops->PolyArc = thin ? miZeroPolyArc : miPolyArc;
        ops->Polylines = thin ? miZeroLine : miWideLine;
    } else if (thin) {
        ops->PolyArc = miZeroPolyArc;
        ops->Polylines = pGC->fillStyle == FillSolid ? miZeroDashLine : miWideDash;
    } else {
        ops->PolyArc = miPolyArc;
        ops->Polylines = miWideDash;
    }
}

// Chooses the 8-bit filler that em8to24GenFillSpans draws with, and the
// FillSpans slot itself.  ops is null when the GC could not be given its
// own vector: the slots then stay as the shared vector has them, which
// draws correctly, only without the solid fast path.
void chooseSpanFiller(GCPtr pGC, cfbPrivGCPtr cfbPriv, em8to24GCPrivPtr priv, GCOps *ops) {
    if (ops != nullptr) {
        ops->FillSpans = em8to24GenFillSpans;
        ops->PushPixels = mfbPushPixels;
    }
    const bool rotated = cfbPriv->pRotatedPixmap != nullptr;
    switch (pGC->fillStyle) {
        case FillSolid:
            if (cfbPriv->rop == GXcopy) {
                priv->FillSpans = cfbSolidSpansCopy;
                if (ops != nullptr && solidCopyOnAllPlanes(pGC, cfbPriv))
                    ops->FillSpans = em8to24SolidFillSpans;
            } else if (cfbPriv->rop == GXxor) {
                priv->FillSpans = cfbSolidSpansXor;
            } else {
                priv->FillSpans = cfbSolidSpansGeneral;
            }
            break;
        case FillTiled:
            if (ops != nullptr) ops->PolyFillRect = em8to24PolyFillRect;
            if (!rotated)
                priv->FillSpans = cfbUnnaturalTileFS;
            else
                priv->FillSpans = copyOnAllPlanes(pGC) ? cfbTile32FSCopy : cfbTile32FSGeneral;
            break;
        case FillStippled:
            priv->FillSpans = rotated ? cfb8Stipple32FS : cfbUnnaturalStippleFS;
            break;
        case FillOpaqueStippled:
            priv->FillSpans = rotated ? cfb8OpaqueStipple32FS : cfbUnnaturalStippleFS;
            break;
        default:
            // fillStyle is a two-bit field holding one of the four styles; this
            // stays as the guard against a corrupted GC.
            FatalError("em8to24ValidateGC: illegal fillStyle\n");
    }
}

void validatePlain(GCPtr pGC, uint32_t changes, DrawablePtr pDraw, em8to24GCPrivPtr priv) {
    if (priv->plainOpsType <= 0) {
        miDestroyGCOps(pGC->ops);
        pGC->stateChanges = kAllComponents;
        pGC->ops = const_cast<GCOps *>(&cfbNonTEOps);
        changes = kAllComponents;
        priv->plainOpsType = pDraw->type;
    }
    cfbValidateGC(pGC, changes, pDraw);
}

void validateWindow(GCPtr pGC, uint32_t changes, DrawablePtr pDraw, em8to24GCPrivPtr priv) {
    cfbPrivGCPtr cfbPriv = em8to24GetCfbPriv(pGC);
    Pending pending;

    // Back from the plain state (or retrying a vector copy that failed).
    if (priv->plainOpsType != 0) {
        priv->plainOpsType = 0;
        changes = kAllComponents;
        miDestroyGCOps(pGC->ops);
        pGC->ops = const_cast<GCOps *>(&em8to24Ops);
        pGC->miTranslate = 1;
    }

    pending.rotate = pDraw->x != pGC->lastWinOrg.x || pDraw->y != pGC->lastWinOrg.y;
    pGC->lastWinOrg.x = pDraw->x;
    pGC->lastWinOrg.y = pDraw->y;

    if ((changes & kClipComponents) != 0 || drawableChanged(pGC, pDraw)) {
        miComputeCompositeClip(pGC, pDraw);
        const uint8_t oneRect = boxCount(cfbPriv->pCompositeClip) == 1 ? 1 : 0;
        if (oneRect != cfbPriv->oneRect) pending.line = true;
        cfbPriv->oneRect = oneRect;
    }

    noteChanges(pGC, changes, pending);

    validateColormap(pDraw);

    if (drawableChanged(pGC, pDraw)) pending.span = true;

    if (pending.rotate || pending.span) rotatePattern(pGC, cfbPriv, pDraw);

    if (pending.rop) {
        const uint8_t oldRop = cfbPriv->rop;
        cfbPriv->rop =
            static_cast<uint8_t>(cfbReduceRasterOp(pGC->alu, pGC->fgPixel, pGC->planemask,
                                                   &cfbPriv->and_, &cfbPriv->xor_) &
                                 0xff);
        if (cfbPriv->rop != oldRop) {
            pending.line = true;
            pending.span = true;
        }
    }

    // Several functions reduce to a copy (GXclear, GXset, GXcopyInverted, or
    // any function for some foregrounds), so the reduced raster op can stay
    // while the GC's own function leaves GXcopy.  The fillers chosen for a
    // true copy on all planes would then draw the wrong thing: choose again.
    if (!pending.span && copyFillerOutlived(pGC, cfbPriv, priv)) pending.span = true;

    // The shared vector is never written: the GC gets its own copy first.
    GCOps *ops = pGC->ops;
    if ((pending.copy || pending.line || pending.span) && ops->devPrivate == 0) {
        GCOps *copy = miCreateGCOps(&em8to24Ops);
        if (copy != nullptr) {
            copy->devPrivate = 1;
            pGC->ops = copy;
        } else {
            // Keep drawing through the shared vector and start over at the
            // next validation against a window.
            priv->plainOpsType = kPrivateOpsPending;
        }
        ops = copy;
    }

    if (pending.line && ops != nullptr) chooseLineRoutines(pGC, ops);
    if (pending.span) chooseSpanFiller(pGC, cfbPriv, priv, ops);
}

}  // namespace

extern "C" void em8to24ValidateGC(GCPtr pGC, uint32_t changes, DrawablePtr pDraw) {
    em8to24GCPrivPtr priv = em8to24GetGCPriv(pGC);
    if (pDraw->type == DRAWABLE_WINDOW)
        validateWindow(pGC, changes, pDraw, priv);
    else
        validatePlain(pGC, changes, pDraw, priv);
}
