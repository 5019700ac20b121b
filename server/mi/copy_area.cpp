// The generic area copy: reads the source through the screen's GetSpans
// and draws only through the GC's own SetSpans.  Every source row is read
// before any is written, so overlapping copies come out right.
#include <vector>

#include "cfb/cfb_internal.h"
#include "cfb/copy_geometry.h"
#include "cfb/journal_calls.h"

extern "C" RegionPtr miCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy,
                                int w, int h, int dstx, int dsty) {
    using namespace em8::cfb;
    CallRecord call("miCopyArea", {asArg(pSrc), asArg(pDst), asArg(pGC), srcx, srcy, w, h, dstx,
                                   dsty});
    CopyGeometry geometry(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty);
    RegionPtr region = geometry.copyable();
    const BoxRec *boxes = REGION_RECTS(region);
    const int nboxes = REGION_NUM_RECTS(region);

    // One span a box row; source points in absolute source coordinates.
    std::vector<DDXPointRec> srcPoints, dstPoints;
    std::vector<int> widths;
    std::size_t bytes = 0;
    const int bytesPerPixel = pSrc->bitsPerPixel == 32 ? 4 : 1;
    for (int b = 0; b < nboxes; ++b)
        for (int y = boxes[b].y1; y < boxes[b].y2; ++y) {
            dstPoints.push_back(DDXPointRec{boxes[b].x1, int16_t(y)});
            srcPoints.push_back(
                DDXPointRec{int16_t(boxes[b].x1 - geometry.dx()), int16_t(y - geometry.dy())});
            widths.push_back(boxes[b].x2 - boxes[b].x1);
            bytes += spanBytes(widths.back(), bytesPerPixel);
        }
    if (!widths.empty() && pSrc->pScreen->GetSpans && pGC->ops->SetSpans) {
        std::vector<char> pixels(bytes);
        int wMax = 0;
        for (int wd : widths) wMax = std::max(wMax, wd);
        pSrc->pScreen->GetSpans(pSrc, wMax, srcPoints.data(), widths.data(), int(widths.size()),
                                pixels.data());
        pGC->ops->SetSpans(pDst, pGC, pixels.data(), dstPoints.data(), widths.data(),
                           int(widths.size()), 0);  // box rows of one band interleave
    }
    return call.result(geometry.exposures());
}
