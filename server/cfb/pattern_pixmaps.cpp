// Copies of tiles and stipples: plain copies, widening of narrow patterns
// to one 32-bit word per row, and copies rotated to a pattern origin for the
// 32-bit fillers.
#include "cfb/cfb_internal.h"
#include "cfb/journal_calls.h"
#include "cfb/raster.h"

namespace em8::cfb {
namespace {

// Pixels in one 32-bit word: 4 at depth 8, 32 at depth 1.
int wordPixels(int bitsPerPixel) { return bitsPerPixel == 1 ? 32 : 4; }

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The width a rotated pattern is held at: one word when the pattern
// repeats within a word, else its own width.
int rotatedWidth(int width, int bpp) {
    const int word = wordPixels(bpp);
    return isPowerOfTwo(width) && width < word ? word : width;
}

int pixelAt(const Raster &r, int x, int y) { return r.bitsPerPixel == 1 ? bitAt(r, x, y) : r.row(y)[x]; }
void putPixel(const Raster &r, int x, int y, int v) {
    if (r.bitsPerPixel == 1)
        setBit(r, x, y, v != 0);
    else
        r.row(y)[x] = uint8_t(v);
}

// Leaves in *ppDst a pixmap of width × height at the pattern's depth,
// reusing the one there when it fits.
PixmapPtr targetPixmap(PixmapPtr pSrc, PixmapPtr *ppDst, int width, int height) {
    ScreenPtr pScreen = pSrc->drawable.pScreen;
    PixmapPtr old = *ppDst;
    if (old && old->refcnt == 1 && old->drawable.width == width &&
        old->drawable.height == height && old->drawable.depth == pSrc->drawable.depth &&
        old->devPrivate)
        return old;
    if (old) pScreen->DestroyPixmap(old);
    *ppDst = pScreen->CreatePixmap(pScreen, width, height, pSrc->drawable.depth);
    return *ppDst;
}

void rotateInto(PixmapPtr pSrc, PixmapPtr *ppDst, int xrot, int yrot) {
    const Raster src = rasterOf(pSrc);
    if (!src.bits || src.width == 0 || src.height == 0) return;
    const int w = rotatedWidth(src.width, src.bitsPerPixel);
    PixmapPtr pDst = targetPixmap(pSrc, ppDst, w, src.height);
    const Raster dst = rasterOf(pDst);
    if (!dst.bits) return;
    // Destination (x, y) shows the pattern at (x - xrot, y - yrot).
    for (int y = 0; y < dst.height; ++y) {
        const int sy = floorMod(y - yrot, src.height);
        for (int x = 0; x < dst.width; ++x)
            putPixel(dst, x, y, pixelAt(src, floorMod(floorMod(x - xrot, w), src.width), sy));
    }
}

}  // namespace

PixmapPtr copyPixmap(PixmapPtr pSrc) {
    if (!pSrc) return nullptr;
    ScreenPtr pScreen = pSrc->drawable.pScreen;
    PixmapPtr pDst = pScreen->CreatePixmap(pScreen, pSrc->drawable.width, pSrc->drawable.height,
                                           pSrc->drawable.depth);
    if (!pDst) return nullptr;
    const Raster src = rasterOf(pSrc), dst = rasterOf(pDst);
    const std::ptrdiff_t rowBytes = (std::ptrdiff_t(src.width) * src.bitsPerPixel + 7) / 8;
    if (src.bits && dst.bits)
        for (int y = 0; y < src.height; ++y) std::memcpy(dst.row(y), src.row(y), size_t(rowBytes));
    return pDst;
}

void padPixmap(PixmapPtr pPixmap) {
    if (!pPixmap) return;
    const Raster r = rasterOf(pPixmap);
    const int word = wordPixels(r.bitsPerPixel);
    if (!r.bits || !isPowerOfTwo(r.width) || r.width >= word || r.stride < 4) return;
    // A narrow pattern's rows already occupy one padded 32-bit word, so the
    // repetition is written in place.
    for (int y = 0; y < r.height; ++y)
        for (int x = r.width; x < word; ++x) putPixel(r, x, y, pixelAt(r, x % r.width, y));
    pPixmap->drawable.width = uint16_t(word);
}

void copyRotatePixmap(PixmapPtr pSrc, PixmapPtr *ppDst, int xrot, int yrot) {
    if (pSrc && ppDst && pSrc->drawable.bitsPerPixel == 8) rotateInto(pSrc, ppDst, xrot, yrot);
}

void copyRotateBitmap(PixmapPtr pSrc, PixmapPtr *ppDst, int xrot, int yrot) {
    if (pSrc && ppDst && pSrc->drawable.bitsPerPixel == 1) rotateInto(pSrc, ppDst, xrot, yrot);
}

}  // namespace em8::cfb

using namespace em8::cfb;

extern "C" {

PixmapPtr cfbCopyPixmap(PixmapPtr pSrc) {
    CallRecord call("cfbCopyPixmap", {asArg(pSrc)});
    return call.result(copyPixmap(pSrc));
}

void cfbPadPixmap(PixmapPtr pPixmap) {
    recordCall("cfbPadPixmap", {asArg(pPixmap)});
    padPixmap(pPixmap);
}

void cfbCopyRotatePixmap(PixmapPtr psrcPix, PixmapPtr *ppdstPix, int xrot, int yrot) {
    recordCall("cfbCopyRotatePixmap", {asArg(psrcPix), asArg(ppdstPix), xrot, yrot});
    copyRotatePixmap(psrcPix, ppdstPix, xrot, yrot);
}

}  // extern "C"
