// Area copies between depth-8 drawables (windows and pixmaps) through the
// GC's raster op and plane mask.  The source pixels are taken before any is
// written, so overlapping copies inside one drawable come out right in
// every direction.
#include <vector>

#include "cfb/copy_geometry.h"
#include "cfb/journal_calls.h"
#include "cfb/raster.h"

namespace em8::cfb {
namespace {

uint8_t readPixel(const Raster &r, int x, int y) {
    return r.bitsPerPixel == 1 ? uint8_t(bitAt(r, x, y)) : r.row(y)[x];
}

void copyPixels(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, CopyGeometry &geometry) {
    const Raster src = rasterOf(pSrc), dst = rasterOf(pDst);
    if (!src.bits || !dst.bits || src.bitsPerPixel != dst.bitsPerPixel ||
        (src.bitsPerPixel != 8 && src.bitsPerPixel != 1))
        return;
    RegionPtr region = geometry.copyable();
    const BoxRec *boxes = REGION_RECTS(region);
    const int nboxes = REGION_NUM_RECTS(region);
    const int dx = geometry.dx(), dy = geometry.dy();

    // The boxes lie inside the destination raster and come from readable
    // source pixels, so their total area bounds the snapshot.
    std::size_t total = 0;
    for (int b = 0; b < nboxes; ++b)
        total += std::size_t(boxes[b].x2 - boxes[b].x1) * std::size_t(boxes[b].y2 - boxes[b].y1);
    std::vector<uint8_t> snapshot(total);
    std::size_t at = 0;
    for (int b = 0; b < nboxes; ++b)
        for (int y = boxes[b].y1; y < boxes[b].y2; ++y)
            for (int x = boxes[b].x1; x < boxes[b].x2; ++x) {
                const int sx = x - dx, sy = y - dy;
                snapshot[at++] = src.contains(sx, sy) ? readPixel(src, sx, sy) : 0;
            }

    const int alu = pGC->alu;
    const uint32_t pm = pGC->planemask;
    at = 0;
    for (int b = 0; b < nboxes; ++b)
        for (int y = boxes[b].y1; y < boxes[b].y2; ++y) {
            auto pixel = [&](int, int, uint8_t d) { return blendPixel(alu, pm, snapshot[at++], d); };
            rewriteRow(dst, boxes[b].x1, boxes[b].x2, y, pixel);
        }
}

}  // namespace
}  // namespace em8::cfb

extern "C" RegionPtr cfbCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy,
                                 int w, int h, int dstx, int dsty) {
    using namespace em8::cfb;
    CallRecord call("cfbCopyArea", {asArg(pSrc), asArg(pDst), asArg(pGC), srcx, srcy, w, h, dstx,
                                    dsty});
    CopyGeometry geometry(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty);
    copyPixels(pSrc, pDst, pGC, geometry);
    return call.result(geometry.exposures());
}
