// Setting and reading spans and images of depth-8 drawables.
//
// Span pixel data (SetSpans source, GetSpans result): the spans' pixels one
// after another, one byte a pixel at depth 8 (one 32-bit word a pixel at 32
// bits per pixel), each span starting at a 4-byte aligned offset.  Span
// points are in screen coordinates for windows.
#include "cfb/cfb_internal.h"
#include "cfb/journal_calls.h"
#include "cfb/raster.h"
#include "cfb/row_words.h"

namespace em8::cfb {

std::size_t spanBytes(int width, int bytesPerPixel) {
    return width > 0 ? (std::size_t(width) * std::size_t(bytesPerPixel) + 3) & ~std::size_t(3) : 0;
}

void setSpans(DrawablePtr pDraw, GCPtr pGC, const char *psrc, const DDXPointRec *ppt,
              const int *pwidth, int nspans) {
    if (!psrc || nspans <= 0) return;
    const Raster r = rasterOf(pDraw);
    if (r.bitsPerPixel != 8) return;
    const auto *src = reinterpret_cast<const uint8_t *>(psrc);
    const MergeRop rop(pGC->alu, pGC->planemask);
    // Pieces come span by span in order: span i's pixels begin at offset.
    int span = 0;
    std::size_t offset = 0;
    forEachClippedSpan(privOf(pGC)->pCompositeClip, r, nspans, ppt, pwidth,
                       [&](int i, int x1, int x2, int y) {
                           for (; span < i; ++span) offset += spanBytes(pwidth[span], 1);
                           mergeRow(r.row(y) + x1, src + offset + (x1 - ppt[i].x), x2 - x1, rop);
                       });
}

void getSpans(DrawablePtr pDraw, int wMax, const DDXPointRec *ppt, const int *pwidth,
              int nspans, char *pdst) {
    if (!pdst || nspans <= 0) return;
    const Raster r = rasterOf(pDraw);
    const int bytesPerPixel = r.bitsPerPixel == 32 ? 4 : 1;
    auto *out = reinterpret_cast<uint8_t *>(pdst);
    for (int i = 0; i < nspans; ++i) {
        const int w = wMax > 0 && pwidth[i] > wMax ? wMax : pwidth[i];
        if (w <= 0) continue;
        const std::size_t bytes = spanBytes(w, bytesPerPixel);
        std::memset(out, 0, bytes);  // what lies outside the drawable reads as 0
        const int y = ppt[i].y;
        if (r.bits && r.bitsPerPixel == 8 && y >= 0 && y < r.height) {
            const long lo = std::max<long>(ppt[i].x, 0), hi = std::min<long>(long(ppt[i].x) + w, r.width);
            if (lo < hi) std::memcpy(out + (lo - ppt[i].x), r.row(y) + lo, std::size_t(hi - lo));
            out += bytes;
            continue;
        }
        for (int k = 0; k < w; ++k) {
            const int x = ppt[i].x + k;
            if (!r.bits || !r.contains(x, y)) continue;
            if (r.bitsPerPixel == 8)
                out[k] = r.row(y)[x];
            else if (r.bitsPerPixel == 32)
                std::memcpy(out + 4 * std::size_t(k), r.row(y) + 4 * std::size_t(x), 4);
            else if (r.bitsPerPixel == 1)
                out[k] = uint8_t(bitAt(r, x, y));
        }
        out += bytes;
    }
}

// Images: rows padded to 32 bits.  ZPixmap: a byte a pixel (a bit at depth
// 1), masked by the plane mask.  XYPixmap: one bit plane after another, the
// most significant first, only the planes of the plane mask.
void getImage(DrawablePtr pDraw, int sx, int sy, int w, int h, unsigned format,
              uint32_t planeMask, char *pdst) {
    if (!pdst || w <= 0 || h <= 0) return;
    const Raster r = rasterOf(pDraw);
    const int x0 = sx + pDraw->x, y0 = sy + pDraw->y;
    auto pixel = [&](int x, int y) -> uint32_t {
        if (!r.bits || !r.contains(x, y)) return 0;
        if (r.bitsPerPixel == 8) return r.row(y)[x];
        if (r.bitsPerPixel == 1) return bitAt(r, x, y);
        uint32_t v;
        std::memcpy(&v, r.row(y) + 4 * std::size_t(x), 4);
        return v;
    };
    auto *out = reinterpret_cast<uint8_t *>(pdst);
    const std::size_t bitmapRow = (std::size_t(w) + 31) / 32 * 4;
    if (format == ZPixmap && r.bitsPerPixel != 1) {
        const int bpp = r.bitsPerPixel == 32 ? 4 : 1;
        const std::size_t row = spanBytes(w, bpp);
        for (int y = 0; y < h; ++y) {
            uint8_t *o = out + std::size_t(y) * row;
            if (bpp == 1 && r.bits && y0 + y >= 0 && y0 + y < r.height) {
                // Whole rows of bytes, the plane mask a word at a time; only
                // what lies off the raster and the pad are zeroed.
                const long lo = std::max<long>(x0, 0), hi = std::min<long>(long(x0) + w, r.width);
                if (lo >= hi) {
                    std::memset(o, 0, row);
                    continue;
                }
                std::memset(o, 0, std::size_t(lo - x0));
                std::memset(o + (hi - x0), 0, row - std::size_t(hi - x0));
                uint8_t *first = o + (lo - x0);
                std::memcpy(first, r.row(y0 + y) + lo, std::size_t(hi - lo));
                if ((planeMask & 0xff) != 0xff) {
                    const uint64_t m = byteWord(planeMask);
                    rewriteRowWords(first, 0, int(hi - lo), [m](int, uint64_t d) { return d & m; });
                }
                continue;
            }
            std::memset(o, 0, row);
            for (int x = 0; x < w; ++x) {
                const uint32_t v = pixel(x0 + x, y0 + y) & planeMask;
                if (bpp == 1)
                    o[x] = uint8_t(v);
                else
                    std::memcpy(o + 4 * std::size_t(x), &v, 4);
            }
        }
        return;
    }
    // Bit planes (and depth-1 images in any format).
    const int depth = r.bitsPerPixel == 1 ? 1 : pDraw->depth;
    for (int plane = depth - 1; plane >= 0; --plane) {
        if (depth > 1 && !(planeMask & (1u << plane))) continue;
        for (int y = 0; y < h; ++y) {
            uint8_t *o = out + std::size_t(y) * bitmapRow;
            std::memset(o, 0, bitmapRow);
            for (int x = 0; x < w; ++x)
                if ((pixel(x0 + x, y0 + y) >> plane) & 1) o[x >> 3] |= uint8_t(1u << (x & 7));
        }
        out += bitmapRow * std::size_t(h);
    }
}

}  // namespace em8::cfb

using namespace em8::cfb;

extern "C" {

void cfbSetSpans(DrawablePtr pDraw, GCPtr pGC, char *psrc, DDXPointPtr ppt, int *pwidth,
                 int nspans, int fSorted) {
    recordSpanCall("cfbSetSpans", {asArg(pDraw), asArg(pGC), nspans, fSorted}, nspans, ppt,
                   pwidth);
    setSpans(pDraw, pGC, psrc, ppt, pwidth, nspans);
}

void cfbGetSpans(DrawablePtr pDraw, int wMax, DDXPointPtr ppt, int *pwidth, int nspans,
                 char *pdstStart) {
    getSpans(pDraw, wMax, ppt, pwidth, nspans, pdstStart);
}

void cfbGetImage(DrawablePtr pDraw, int sx, int sy, int w, int h, unsigned int format,
                 uint32_t planeMask, char *pdstLine) {
    getImage(pDraw, sx, sy, w, h, format, planeMask, pdstLine);
}

}  // extern "C"
