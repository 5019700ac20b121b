// Image puts on a window: the renderer draws the image, then its
// destination rectangle is translated once.
#include "ops/box_region.h"

extern "C" void em8to24PutImage(DrawablePtr pDraw, GCPtr pGC, int depth, int x, int y, int w, int h,
                                int leftPad, int format, char *pImage) {
    ++em8to24Defer;
    em8to24GetGCPriv(pGC)->PutImage(pDraw, pGC, depth, x, y, w, h, leftPad, format, pImage);
    --em8to24Defer;
    translateDestinationBox(pDraw, pGC, destinationBox(pDraw, x, y, w, h));
}
