// Filled rectangles (drawable coordinates) for the GC's fill style and
// raster op, clipped to the composite clip: each rectangle meets the clip's
// boxes and the filler writes the rows of what is left, with no span list
// in between.
#include "cfb/cfb_internal.h"
#include "cfb/fill_rows.h"
#include "cfb/journal_calls.h"

extern "C" void cfbPolyFillRect(DrawablePtr pDraw, GCPtr pGC, int nrectFill,
                                xRectangle *prectInit) {
    using namespace em8::cfb;
    recordCall("cfbPolyFillRect", {asArg(pDraw), asArg(pGC), nrectFill});
    RegionPtr clip = privOf(pGC)->pCompositeClip;
    const Raster r = rasterOf(pDraw);
    if (!clip || !prectInit || nrectFill <= 0 || !r.bits) return;
    const RowFiller fill = fillerForState(pDraw, pGC);
    const BoxRec *boxes = REGION_RECTS(clip);
    const int nboxes = REGION_NUM_RECTS(clip);
    for (int i = 0; i < nrectFill; ++i) {
        const xRectangle &rc = prectInit[i];
        const long x1 = std::max<long>(long(rc.x) + pDraw->x, 0);
        const long y1 = std::max<long>(long(rc.y) + pDraw->y, 0);
        const long x2 = std::min<long>(long(rc.x) + pDraw->x + rc.width, r.width);
        const long y2 = std::min<long>(long(rc.y) + pDraw->y + rc.height, r.height);
        if (x1 >= x2 || y1 >= y2) continue;
        // Boxes are sorted by band: rows in order, each row's boxes left to right.
        for (int b = 0; b < nboxes; ++b) {
            const BoxRec &box = boxes[b];
            if (box.y2 <= y1) continue;
            if (box.y1 >= y2) break;
            const int bx1 = int(std::max<long>(x1, box.x1)), bx2 = int(std::min<long>(x2, box.x2));
            if (bx1 >= bx2) continue;
            const int by1 = int(std::max<long>(y1, box.y1)), by2 = int(std::min<long>(y2, box.y2));
            for (int y = by1; y < by2; ++y) fill(bx1, bx2, y);
        }
    }
}
