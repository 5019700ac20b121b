// Filled rectangles as spans, drawn only through the GC's own FillSpans.
#include "cfb/journal_calls.h"
#include "cfb/raster.h"
#include "cfb/rect_spans.h"

extern "C" void miPolyFillRect(DrawablePtr pDraw, GCPtr pGC, int nrectFill, xRectangle *prectInit) {
    using namespace em8::cfb;
    recordCall("miPolyFillRect", {asArg(pDraw), asArg(pGC), nrectFill});
    if (!prectInit || nrectFill <= 0) return;
    // Spans in screen coordinates when the GC translates, and only over the
    // rows where the GC can draw at all.
    const int ox = pGC->miTranslate ? pDraw->x : 0, oy = pGC->miTranslate ? pDraw->y : 0;
    RegionPtr clip = privOf(pGC)->pCompositeClip;
    const int rowMin = clip ? clip->extents.y1 : -32768, rowMax = clip ? clip->extents.y2 : 32767;
    rectangleSpans(nrectFill, prectInit, ox, oy, rowMin, rowMax,
                   [&](const DDXPointRec *ppt, const int *pw, int n) {
                       pGC->ops->FillSpans(pDraw, pGC, n, const_cast<DDXPointPtr>(ppt),
                                           const_cast<int *>(pw), 1);
                   });
}
