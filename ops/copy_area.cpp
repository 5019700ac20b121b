// Area copies.  Only a realized window shows on the target; a copy into
// anything else is left to the machine-independent copy, whose drawing
// through the GC's own operations is translated (or not) by those.
#include "ops/box_region.h"

extern "C" RegionPtr em8to24CopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx,
                                     int srcy, int w, int h, int dstx, int dsty) {
    if (pDst->type != DRAWABLE_WINDOW || !reinterpret_cast<WindowPtr>(pDst)->realized)
        return miCopyArea(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty);

    ++em8to24Defer;
    RegionPtr exposed = cfbCopyArea(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty);
    --em8to24Defer;
    translateDestinationBox(pDst, pGC, destinationBox(pDst, dstx, dsty, w, h));
    return exposed;
}
