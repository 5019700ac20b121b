// Pushing a bitmap through the GC: wherever bit (i, j) of the depth-1
// pixmap is set, pixel (x + i, y + j) of the drawable is filled with the
// GC's fill style, through the GC's FillSpans slot.
#include <algorithm>

#include "mi/span_emit.h"

extern "C" void mfbPushPixels(GCPtr pGC, PixmapPtr pBitMap, DrawablePtr pDst, int w, int h, int x,
                              int y) {
    using namespace em8::draw;
    recordCall("mfbPushPixels", {asArg(pDst), asArg(pGC)});
    if (!pBitMap || !pBitMap->devPrivate || w <= 0 || h <= 0) return;
    // Never read past the bitmap itself.
    w = std::min<int>(w, pBitMap->drawable.width);
    h = std::min<int>(h, pBitMap->drawable.height);
    Coverage cov(clipExtents(pDst, pGC));
    const ClipBox &clip = cov.clip();
    if (clip.empty()) return;
    Origin o = drawOrigin(pDst, pGC);
    long left = o.x + x, top = o.y + y;  // screen position of bit (0, 0)
    int i0 = static_cast<int>(std::clamp<long>(clip.x1 - left, 0, w));
    int i1 = static_cast<int>(std::clamp<long>(clip.x2 - left, 0, w));
    int j0 = static_cast<int>(std::clamp<long>(clip.y1 - top, 0, h));
    int j1 = static_cast<int>(std::clamp<long>(clip.y2 - top, 0, h));
    const auto *bits = static_cast<const unsigned char *>(pBitMap->devPrivate);
    for (int j = j0; j < j1; ++j) {
        const unsigned char *row = bits + static_cast<long>(j) * pBitMap->devKind;
        int runStart = -1;
        for (int i = i0; i < i1; ++i) {
            bool set = (row[i >> 3] >> (i & 7)) & 1;
            if (set && runStart < 0) runStart = i;
            if (!set && runStart >= 0)
                cov.addRun(top + j, left + runStart, left + i), runStart = -1;
        }
        if (runStart >= 0) cov.addRun(top + j, left + runStart, left + i1);
    }
    cov.fill(pDst, pGC);
}
