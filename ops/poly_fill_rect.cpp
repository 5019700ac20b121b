// Rectangle fills on a window.  The area is taken from the rectangles as
// the caller passed them, before the renderer draws; solid copies of the
// foreground on all planes are filled on the target without a read-back.
#include "em8to24_private.h"

extern "C" void em8to24PolyFillRect(DrawablePtr pDraw, GCPtr pGC, int nrect, xRectangle *prect) {
    RegionPtr clip = em8to24GetCfbPriv(pGC)->pCompositeClip;
    // Drawable coordinates, then screen coordinates, then clipped.  When
    // the host cannot clip the area (out of memory) the whole composite
    // clip is translated: more than the fill touched, but all of it the
    // drawable's own pixels.
    RegionPtr area = miRectsToRegion(nrect, prect, 0);
    bool clipped = false;
    if (area != nullptr) {
        miTranslateRegion(area, pDraw->x, pDraw->y);
        clipped = miIntersect(area, clip, area);
    }

    ++em8to24Defer;
    if (pGC->fillStyle > FillTiled)
        miPolyFillRect(pDraw, pGC, nrect, prect);
    else
        cfbPolyFillRect(pDraw, pGC, nrect, prect);
    --em8to24Defer;

    // Without a region (the host could not build one) nothing is known to
    // translate.
    if (area == nullptr) return;
    if (!clipped) {
        em8to24SiphonArea(pDraw, clip);
        miRegionDestroy(area);
        return;
    }
    if (area->data != nullptr && area->data->numRects == 0) {
        miRegionDestroy(area);
        return;
    }
    const bool solidCopy = pGC->alu == GXcopy && (pGC->planemask & 0xff) == 0xff &&
                           em8to24GetCfbPriv(pGC)->rop == GXcopy && pGC->fillStyle == FillSolid;
    if (solidCopy)
        em8to24SiphonAreaSolid(pDraw, area, pGC->fgPixel);
    else
        em8to24SiphonArea(pDraw, area);
    miRegionDestroy(area);
}
