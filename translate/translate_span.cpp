// Translation of spans of the screen frame buffer onto the target.  All
// coordinates are screen coordinates, which the target drawable shares.
#include "translate/checked_size.h"
#include "translate/translate.h"

namespace {

// Grows the translate buffer to exactly width pixels.  The old block goes
// back before the new one is asked for; there is no fallback.
void growTranslateBuffer(int width) {
    if (translateBuf != nullptr) {
        Xfree(translateBuf);
        translateBuf = nullptr;
        translateBufLen = 0;
    }
    unsigned long bytes = 0;
    void *block = nullptr;
    if (checkedByteSize(width, sizeof(uint32_t), bytes)) block = Xalloc(bytes);
    if (block == nullptr) FatalError("Cannot allocate em8to24 translate buffer");
    translateBuf = static_cast<uint32_t *>(block);
    translateBufLen = width;
}

}  // namespace

void translateSpan(DrawablePtr pTargetDraw, GCPtr pTargetGC, const uint8_t *base, int stride,
                   int x, int y, int width) {
    if (width > translateBufLen) growTranslateBuffer(width);
    if (width > 0) {
        const uint8_t *row = base + static_cast<std::ptrdiff_t>(y) * stride + x;
        translateRow(row, translateBuf, width, lookup);
    }
    DDXPointRec origin;
    origin.x = static_cast<int16_t>(x);
    origin.y = static_cast<int16_t>(y);
    pTargetGC->ops->SetSpans(pTargetDraw, pTargetGC, reinterpret_cast<char *>(translateBuf),
                             &origin, &width, 1, 1);
}

extern "C" void em8to24TranslateSpans(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt,
                                      int *pwidth, int fSorted, DrawablePtr pTargetDrawable,
                                      GCPtr pTargetGC) {
    if (pDraw->type != DRAWABLE_WINDOW) return;
    auto *frameBuffer = static_cast<PixmapPtr>(pDraw->pScreen->devPrivate);
    const auto *base = static_cast<const uint8_t *>(frameBuffer->devPrivate);
    const int stride = frameBuffer->devKind;
    RegionPtr clip = em8to24GetCfbPriv(pGC)->pCompositeClip;

    SpanScratch scratch(n, miFindMaxBand(clip));
    if (!scratch.obtained()) return;
    const int k = miClipSpans(clip, ppt, pwidth, n, scratch.points(), scratch.widths(), fSorted);
    for (int i = 0; i < k; ++i) {
        const DDXPointRec p = scratch.points()[i];
        translateSpan(pTargetDrawable, pTargetGC, base, stride, p.x, p.y, scratch.widths()[i]);
    }
}
