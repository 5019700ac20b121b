// What every routine of the 8-bit renderer shares: its GC private, the
// pixel memory a drawable draws into, the raster functions and span
// clipping against the composite clip.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/services.h"

namespace em8::cfb {

inline cfbPrivGCPtr privOf(GCPtr pGC) {
    return static_cast<cfbPrivGCPtr>(pGC->devPrivates[cfbGCPrivateIndex]);
}

// The pixel memory a drawable draws into.  A window draws into its screen's
// frame buffer and is addressed in screen coordinates; a pixmap into its
// own memory, addressed in pixmap coordinates.  width × height is the
// addressable area; nothing outside it is ever touched.
struct Raster {
    uint8_t *bits = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0, height = 0;
    int bitsPerPixel = 8;

    uint8_t *row(int y) const { return bits + y * stride; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

inline Raster rasterOf(PixmapPtr pPix) {
    Raster r;
    if (!pPix || !pPix->devPrivate) return r;
    r.bits = static_cast<uint8_t *>(pPix->devPrivate);
    r.stride = pPix->devKind;
    r.width = pPix->drawable.width;
    r.height = pPix->drawable.height;
    r.bitsPerPixel = pPix->drawable.bitsPerPixel;
    return r;
}

inline Raster rasterOf(DrawablePtr pDraw) {
    if (pDraw->type == DRAWABLE_PIXMAP) return rasterOf(reinterpret_cast<PixmapPtr>(pDraw));
    return rasterOf(static_cast<PixmapPtr>(pDraw->pScreen->devPrivate));
}

// A depth-1 pixel: bit (x & 7) of byte x >> 3, least significant bit first.
inline bool bitAt(const Raster &r, int x, int y) {
    return (r.row(y)[x >> 3] >> (x & 7)) & 1;
}
inline void setBit(const Raster &r, int x, int y, bool on) {
    uint8_t &b = r.row(y)[x >> 3];
    const uint8_t m = uint8_t(1u << (x & 7));
    b = on ? uint8_t(b | m) : uint8_t(b & ~m);
}

// The sixteen raster functions of source and destination.
inline uint32_t applyAlu(int alu, uint32_t src, uint32_t dst) {
    switch (alu & 0xf) {
    case GXclear: return 0;
    case GXand: return src & dst;
    case GXandReverse: return src & ~dst;
    case GXcopy: return src;
    case GXandInverted: return ~src & dst;
    case GXnoop: return dst;
    case GXxor: return src ^ dst;
    case GXor: return src | dst;
    case GXnor: return ~(src | dst);
    case GXequiv: return ~src ^ dst;
    case GXinvert: return ~dst;
    case GXorReverse: return src | ~dst;
    case GXcopyInverted: return ~src;
    case GXorInverted: return ~src | dst;
    case GXnand: return ~(src & dst);
    default: return ~0u;  // GXset
    }
}

// The raster function limited to the planes of the plane mask.
inline uint8_t blendPixel(int alu, uint32_t planemask, uint32_t src, uint8_t dst) {
    const uint32_t v = applyAlu(alu, src, dst);
    return uint8_t((dst & ~planemask) | (v & planemask));
}

inline int floorMod(int v, int m) {
    const int r = v % m;
    return r < 0 ? r + m : r;
}

// Calls piece(i, x1, x2, y) for each part of span i inside the clip
// region and the raster (screen or pixmap coordinates; x2 exclusive).
template <class Piece>
void forEachClippedSpan(RegionPtr clip, const Raster &r, int n, const DDXPointRec *ppt,
                        const int *pwidth, Piece piece) {
    if (!clip || !r.bits || n <= 0) return;
    const BoxRec *boxes = REGION_RECTS(clip);
    const int nboxes = REGION_NUM_RECTS(clip);
    for (int i = 0; i < n; ++i) {
        const int y = ppt[i].y;
        const int x1 = ppt[i].x;
        const long x2l = long(x1) + pwidth[i];
        if (pwidth[i] <= 0 || y < 0 || y >= r.height) continue;
        const int x2 = int(x2l > r.width ? r.width : x2l);
        // The bands' bottoms grow along the list: the row's band is found by
        // bisection when there are many.
        int b = 0;
        if (nboxes > 8)
            b = int(std::partition_point(boxes, boxes + nboxes,
                                         [y](const BoxRec &box) { return box.y2 <= y; }) -
                    boxes);
        for (; b < nboxes; ++b) {
            const BoxRec &box = boxes[b];
            if (box.y2 <= y) continue;
            if (box.y1 > y) break;  // boxes are sorted by band
            const int a = x1 > box.x1 ? x1 : box.x1;
            const int e = x2 < box.x2 ? x2 : box.x2;
            const int lo = a < 0 ? 0 : a;
            if (lo < e) piece(i, lo, e, y);
        }
    }
}

// Rewrites the pixels x1 .. x2-1 of row y: each becomes pixel(x, y, old
// value).  Depth-8 rasters hold a byte a pixel, depth-1 rasters a bit; no
// other depth is drawn here.
template <class Pixel>
void rewriteRow(const Raster &r, int x1, int x2, int y, Pixel &pixel) {
    uint8_t *p = r.row(y);
    if (r.bitsPerPixel == 8) {
        for (int x = x1; x < x2; ++x) p[x] = pixel(x, y, p[x]);
    } else if (r.bitsPerPixel == 1) {
        for (int x = x1; x < x2; ++x)
            setBit(r, x, y, pixel(x, y, uint8_t(bitAt(r, x, y))) & 1);
    }
}

// Fills spans (screen coordinates for windows) through the composite clip.
template <class Pixel>
void fillSpansWith(DrawablePtr pDraw, GCPtr pGC, int n, const DDXPointRec *ppt,
                   const int *pwidth, Pixel pixel) {
    const Raster r = rasterOf(pDraw);
    forEachClippedSpan(privOf(pGC)->pCompositeClip, r, n, ppt, pwidth,
                       [&](int, int x1, int x2, int y) { rewriteRow(r, x1, x2, y, pixel); });
}

}  // namespace em8::cfb
