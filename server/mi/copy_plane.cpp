// Copying one bit plane of a drawable as a bitmap: 1 bits are drawn in
// the GC's foreground, 0 bits in its background, only through the GC's own
// PutImage.  Obscured source parts are not drawn and are reported as
// exposures.
#include <bit>
#include <cstring>
#include <vector>

#include "cfb/copy_geometry.h"
#include "cfb/journal_calls.h"

extern "C" RegionPtr miCopyPlane(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx,
                                 int srcy, int w, int h, int dstx, int dsty, uint32_t bitPlane) {
    using namespace em8::cfb;
    CallRecord call("miCopyPlane", {asArg(pSrc), asArg(pDst), asArg(pGC), srcx, srcy, w, h, dstx,
                                    dsty, asArg(bitPlane)});
    // The plane must be one bit of the source's depth.
    const int srcDepth = pSrc->depth;
    if (std::popcount(bitPlane) != 1 || (srcDepth < 32 && bitPlane >= (1u << srcDepth)))
        return call.result(static_cast<RegionPtr>(nullptr));

    CopyGeometry geometry(pSrc, pDst, pGC, srcx, srcy, w, h, dstx, dsty);
    RegionPtr region = geometry.copyable();
    const BoxRec *boxes = REGION_RECTS(region);
    const bool bitmapSource = pSrc->bitsPerPixel == 1;
    for (int b = 0, n = REGION_NUM_RECTS(region); b < n && pSrc->pScreen->GetImage; ++b) {
        const int bw = boxes[b].x2 - boxes[b].x1, bh = boxes[b].y2 - boxes[b].y1;
        // Source box in source drawable coordinates.
        const int sx = boxes[b].x1 - geometry.dx() - pSrc->x;
        const int sy = boxes[b].y1 - geometry.dy() - pSrc->y;
        const std::size_t bitmapStride = (std::size_t(bw) + 31) / 32 * 4;
        const std::size_t zStride = (std::size_t(bw) * (pSrc->bitsPerPixel == 32 ? 4 : 1) + 3) &
                                    ~std::size_t(3);
        std::vector<uint8_t> source((bitmapSource ? bitmapStride : zStride) * std::size_t(bh));
        pSrc->pScreen->GetImage(pSrc, sx, sy, bw, bh, ZPixmap, ~0u,
                                reinterpret_cast<char *>(source.data()));
        std::vector<uint8_t> bitmap(bitmapStride * std::size_t(bh));
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                uint32_t v;
                if (bitmapSource) {
                    v = (source[std::size_t(y) * bitmapStride + std::size_t(x >> 3)] >> (x & 7)) & 1;
                } else if (pSrc->bitsPerPixel == 32) {
                    std::memcpy(&v, &source[std::size_t(y) * zStride + 4 * std::size_t(x)], 4);
                } else {
                    v = source[std::size_t(y) * zStride + std::size_t(x)];
                }
                if (v & bitPlane)
                    bitmap[std::size_t(y) * bitmapStride + std::size_t(x >> 3)] |=
                        uint8_t(1u << (x & 7));
            }
        pGC->ops->PutImage(pDst, pGC, 1, boxes[b].x1 - pDst->x, boxes[b].y1 - pDst->y, bw, bh, 0,
                           XYBitmap, reinterpret_cast<char *>(bitmap.data()));
    }
    return call.result(geometry.exposures());
}
