// Plane copies: drawn for every destination, translated only for a
// realized window.
#include "ops/box_region.h"

extern "C" RegionPtr em8to24CopyPlane(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx,
                                      int srcy, int w, int h, int dstx, int dsty,
                                      uint32_t bitPlane) {
    // While this count is raised, span operations reached from the copy draw without translating,
    // so the destination is translated once, below.
    ++em8to24Defer;
    RegionPtr exposed = miCopyPlane(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty, bitPlane);
    --em8to24Defer;
    // The type test must come first: only a window drawable may be cast to WindowPtr to read
    // realized.
    if (pDst->type != DRAWABLE_WINDOW) return exposed;
    if (!reinterpret_cast<WindowPtr>(pDst)->realized) return exposed;
    translateDestinationBox(pDst, pGC, destinationBox(pDst, dstx, dsty, w, h));
    return exposed;
}
