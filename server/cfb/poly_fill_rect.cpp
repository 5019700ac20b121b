// Filled rectangles (drawable coordinates) for the GC's fill style and
// raster op, clipped to the composite clip.
#include "cfb/cfb_internal.h"
#include "cfb/journal_calls.h"
#include "cfb/raster.h"
#include "cfb/rect_spans.h"

extern "C" void cfbPolyFillRect(DrawablePtr pDraw, GCPtr pGC, int nrectFill,
                                xRectangle *prectInit) {
    using namespace em8::cfb;
    recordCall("cfbPolyFillRect", {asArg(pDraw), asArg(pGC), nrectFill});
    RegionPtr clip = privOf(pGC)->pCompositeClip;
    if (!clip || !prectInit || nrectFill <= 0) return;
    rectangleSpans(nrectFill, prectInit, pDraw->x, pDraw->y, clip->extents.y1, clip->extents.y2,
                   [&](const DDXPointRec *ppt, const int *pw, int n) {
                       fillSpansForState(pDraw, pGC, n, ppt, pw);
                   });
}
