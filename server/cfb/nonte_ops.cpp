// The renderer's plain operations vector: one shared, never written table.
// Its FillSpans, Polylines and PolyArc slots pick the routine for the GC's
// current state, so that no GC ever needs a private copy of it.
#include "cfb/raster.h"

namespace {

void dispatchFillSpans(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt, int *pwidth,
                       int fSorted) {
    FillSpansProc fill = em8::cfb::privOf(pGC)->fillSpans;
    (fill ? fill : cfbSolidSpansGeneral)(pDraw, pGC, n, ppt, pwidth, fSorted);
}

void dispatchPolylines(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr ppt) {
    if (pGC->lineStyle == LineSolid) {
        (pGC->lineWidth == 0 ? miZeroLine : miWideLine)(pDraw, pGC, mode, npt, ppt);
        return;
    }
    if (pGC->lineWidth == 0 && pGC->fillStyle == FillSolid)
        miZeroDashLine(pDraw, pGC, mode, npt, ppt);
    else
        miWideDash(pDraw, pGC, mode, npt, ppt);
}

void dispatchPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) {
    (pGC->lineWidth == 0 ? miZeroPolyArc : miPolyArc)(pDraw, pGC, narcs, parcs);
}

}  // namespace

extern "C" const GCOps cfbNonTEOps = {
    .FillSpans = dispatchFillSpans,
    .SetSpans = cfbSetSpans,
    .PutImage = cfbPutImage,
    .CopyArea = cfbCopyArea,
    .CopyPlane = miCopyPlane,
    .PolyPoint = miPolyPoint,
    .Polylines = dispatchPolylines,
    .PolySegment = miPolySegment,
    .PolyRectangle = miPolyRectangle,
    .PolyArc = dispatchPolyArc,
    .FillPolygon = miFillPolygon,
    .PolyFillRect = cfbPolyFillRect,
    .PolyFillArc = miPolyFillArc,
    .PolyText8 = miPolyText8,
    .PolyText16 = miPolyText16,
    .ImageText8 = miImageText8,
    .ImageText16 = miImageText16,
    .ImageGlyphBlt = miImageGlyphBlt,
    .PolyGlyphBlt = miPolyGlyphBlt,
    .PushPixels = mfbPushPixels,
    .LineHelper = nullptr,
    .devPrivate = 0,
};
