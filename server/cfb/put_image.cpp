// Images put into depth-8 drawables through the GC's raster op and plane
// mask, clipped to the composite clip.  Rows are padded to 32 bits.
// ZPixmap: a byte a pixel.  XYBitmap: one bit a pixel (leftPad bits
// skipped at the start of each row), 1 drawn in the foreground and 0 in the
// background.  XYPixmap: `depth` such bit planes, the most significant
// first, together giving each pixel's value.
#include <vector>

#include "cfb/journal_calls.h"
#include "cfb/raster.h"
#include "cfb/row_words.h"

namespace em8::cfb {
namespace {

std::size_t bitmapStride(int w, int leftPad) { return (std::size_t(w) + std::size_t(leftPad) + 31) / 32 * 4; }

bool imageBit(const uint8_t *row, int i) { return (row[i >> 3] >> (i & 7)) & 1; }

void putImage(DrawablePtr pDraw, GCPtr pGC, int depth, int x, int y, int w, int h, int leftPad,
              int format, const uint8_t *image) {
    if (!image || w <= 0 || h <= 0 || leftPad < 0 || depth <= 0 || depth > 32) return;
    const Raster r = rasterOf(pDraw);
    if (!r.bits) return;
    const int x0 = x + pDraw->x, y0 = y + pDraw->y;

    // One span a row, only the rows that can show, in storage kept from one
    // image to the next (a steady stream of images allocates nothing).
    static std::vector<DDXPointRec> points;
    static std::vector<int> widths;
    points.clear();
    widths.clear();
    const int firstRow = std::max(0, -y0), lastRow = std::min(h, r.height - y0);
    for (int row = firstRow; row < lastRow; ++row) {
        points.push_back(DDXPointRec{int16_t(std::clamp(x0, -32768, 32767)), int16_t(y0 + row)});
        widths.push_back(w - (points.back().x - x0));
    }
    const int n = int(points.size());

    const int alu = pGC->alu;
    const uint32_t pm = pGC->planemask;
    if (format == ZPixmap && depth != 1 && r.bitsPerPixel == 8) {
        // Image rows straight into the frame buffer through the raster op.
        const std::size_t stride = (std::size_t(w) + 3) & ~std::size_t(3);
        const MergeRop rop(alu, pm);
        forEachClippedSpan(privOf(pGC)->pCompositeClip, r, n, points.data(), widths.data(),
                           [&](int, int x1, int x2, int py) {
                               mergeRow(r.row(py) + x1,
                                        image + std::size_t(py - y0) * stride + std::size_t(x1 - x0),
                                        x2 - x1, rop);
                           });
        return;
    }
    if (format == ZPixmap && depth != 1) {
        const std::size_t stride = (std::size_t(w) + 3) & ~std::size_t(3);
        fillSpansWith(pDraw, pGC, n, points.data(), widths.data(), [&](int px, int py, uint8_t d) {
            return blendPixel(alu, pm, image[std::size_t(py - y0) * stride + std::size_t(px - x0)], d);
        });
        return;
    }
    const std::size_t stride = bitmapStride(w, leftPad);
    if (format == XYBitmap) {
        const uint32_t fg = pGC->fgPixel, bg = pGC->bgPixel;
        fillSpansWith(pDraw, pGC, n, points.data(), widths.data(), [&](int px, int py, uint8_t d) {
            const bool on = imageBit(image + std::size_t(py - y0) * stride, leftPad + px - x0);
            return blendPixel(alu, pm, on ? fg : bg, d);
        });
        return;
    }
    // Bit planes, most significant first (a depth-1 ZPixmap is one plane).
    const std::size_t planeBytes = stride * std::size_t(h);
    fillSpansWith(pDraw, pGC, n, points.data(), widths.data(), [&](int px, int py, uint8_t d) {
        uint32_t v = 0;
        const std::size_t rowAt = std::size_t(py - y0) * stride;
        for (int k = 0; k < depth; ++k) {
            const int plane = depth - 1 - k;
            if (imageBit(image + std::size_t(k) * planeBytes + rowAt, leftPad + px - x0))
                v |= 1u << plane;
        }
        return blendPixel(alu, pm, v, d);
    });
}

}  // namespace
}  // namespace em8::cfb

extern "C" void cfbPutImage(DrawablePtr pDraw, GCPtr pGC, int depth, int x, int y, int w, int h,
                            int leftPad, int format, char *pImage) {
    using namespace em8::cfb;
    recordCall("cfbPutImage", {asArg(pDraw), asArg(pGC), depth, x, y, w, h, leftPad, format});
    putImage(pDraw, pGC, depth, x, y, w, h, leftPad, format,
             reinterpret_cast<const uint8_t *>(pImage));
}
