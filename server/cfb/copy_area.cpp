// Area copies between depth-8 drawables (windows and pixmaps) through the
// GC's raster op and plane mask.  Overlapping copies inside one drawable
// come out as if every source pixel were taken before any is written: the
// general routine takes a snapshot, the depth-8 one visits rows in a safe
// order.
#include <cstring>
#include <vector>

#include "cfb/copy_geometry.h"
#include "cfb/journal_calls.h"
#include "cfb/cfb_internal.h"
#include "cfb/raster.h"
#include "cfb/row_words.h"

namespace em8::cfb {
namespace {

uint8_t readPixel(const Raster &r, int x, int y) {
    return r.bitsPerPixel == 1 ? uint8_t(bitAt(r, x, y)) : r.row(y)[x];
}

// The general routine, pixel by pixel through a snapshot of the source.
void copyPixelsReference(const Raster &src, const Raster &dst, GCPtr pGC,
                         CopyGeometry &geometry) {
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

// True when every box's source lies inside the source raster.
bool sourcesInside(const Raster &src, const BoxRec *boxes, int nboxes, int dx, int dy) {
    for (int b = 0; b < nboxes; ++b)
        if (boxes[b].x1 - dx < 0 || boxes[b].y1 - dy < 0 || boxes[b].x2 - dx > src.width ||
            boxes[b].y2 - dy > src.height)
            return false;
    return true;
}

// One box (the usual copy), its rows stepped through by pointer, bottom up
// when backward.
void copyOneBox(const Raster &src, const Raster &dst, const BoxRec &box, int dx, int dy,
                bool backward, const MergeRop &rop) {
    const int n = box.x2 - box.x1;
    int rows = box.y2 - box.y1;
    if (n <= 0 || rows <= 0) return;
    uint8_t *d = dst.row(box.y1) + box.x1;
    const uint8_t *s = src.row(box.y1 - dy) + (box.x1 - dx);
    std::ptrdiff_t dstStep = dst.stride, srcStep = src.stride;
    if (backward) {
        d += (rows - 1) * dstStep;
        s += (rows - 1) * srcStep;
        dstStep = -dstStep, srcStep = -srcStep;
    }
    if (rop.isCopy()) {
        for (; rows > 0; --rows, d += dstStep, s += srcStep) std::memmove(d, s, std::size_t(n));
        return;
    }
    for (; rows > 0; --rows, d += dstStep, s += srcStep) mergeRow(d, s, n, rop);
}

// Depth 8, row by row through the raster op.  Within one raster the rows
// and boxes are visited so that no source pixel is written before it is
// read: bottom up when the copy moves down, right to left within a row
// when it moves right; mergeRow takes care of the overlap inside a row.
void copyPixelsFast(const Raster &src, const Raster &dst, GCPtr pGC, CopyGeometry &geometry) {
    RegionPtr region = geometry.copyable();
    const BoxRec *boxes = REGION_RECTS(region);
    const int nboxes = REGION_NUM_RECTS(region);
    const int dx = geometry.dx(), dy = geometry.dy();
    const MergeRop rop(pGC->alu, pGC->planemask);
    const bool backward = src.bits == dst.bits && (dy > 0 || (dy == 0 && dx > 0));
    if (nboxes == 1) {
        copyOneBox(src, dst, boxes[0], dx, dy, backward, rop);
        return;
    }
    auto copyRow = [&](const BoxRec &box, int y) {
        mergeRow(dst.row(y) + box.x1, src.row(y - dy) + (box.x1 - dx), box.x2 - box.x1, rop);
    };
    // Bands: runs of boxes sharing their rows.
    for (int i = 0; i < nboxes;) {
        const int first = backward ? nboxes - 1 - i : i;
        int count = 1;
        while (i + count < nboxes &&
               boxes[backward ? first - count : first + count].y1 == boxes[first].y1)
            ++count;
        const int lo = backward ? first - count + 1 : first;
        const BoxRec &band = boxes[first];
        if (backward) {
            for (int y = band.y2 - 1; y >= band.y1; --y)
                for (int b = lo + count - 1; b >= lo; --b) copyRow(boxes[b], y);
        } else {
            for (int y = band.y1; y < band.y2; ++y)
                for (int b = lo; b < lo + count; ++b) copyRow(boxes[b], y);
        }
        i += count;
    }
}

void copyPixels(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, CopyGeometry &geometry,
                CopyPath path) {
    const Raster src = rasterOf(pSrc), dst = rasterOf(pDst);
    if (!src.bits || !dst.bits || src.bitsPerPixel != dst.bitsPerPixel ||
        (src.bitsPerPixel != 8 && src.bitsPerPixel != 1))
        return;
    RegionPtr region = geometry.copyable();
    if (path == CopyPath::fast && src.bitsPerPixel == 8 &&
        sourcesInside(src, REGION_RECTS(region), REGION_NUM_RECTS(region), geometry.dx(),
                      geometry.dy()))
        copyPixelsFast(src, dst, pGC, geometry);
    else
        copyPixelsReference(src, dst, pGC, geometry);
}

}  // namespace

RegionPtr copyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w,
                   int h, int dstx, int dsty, CopyPath path) {
    CopyGeometry geometry(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty);
    copyPixels(pSrc, pDst, pGC, geometry, path);
    return geometry.exposures();
}

}  // namespace em8::cfb

extern "C" RegionPtr cfbCopyArea(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy,
                                 int w, int h, int dstx, int dsty) {
    using namespace em8::cfb;
    CallRecord call("cfbCopyArea", {asArg(pSrc), asArg(pDst), asArg(pGC), srcx, srcy, w, h, dstx,
                                    dsty});
    return call.result(copyArea(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty, CopyPath::fast));
}
