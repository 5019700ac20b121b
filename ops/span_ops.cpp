// The span operations.  The renderer draws the spans into the frame buffer
// first; then, unless an enclosing operation translates its whole area
// afterwards, the same spans (screen coordinates) are shown on the target.
#include "translate/translate.h"

extern "C" void em8to24GenFillSpans(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt,
                                    int *pwidth, int fSorted) {
    em8to24GCPrivPtr priv = em8to24GetGCPriv(pGC);
    priv->FillSpans(pDraw, pGC, n, ppt, pwidth, fSorted);
    if (translationDeferred()) return;
    revalidateFor(pDraw);
    const em8to24ScreenInfo *target = recordedTarget(priv->pScreenInfo);
    if (target == nullptr) return;
    em8to24TranslateSpans(pDraw, pGC, n, ppt, pwidth, fSorted, target->pTargetDrawable,
                          target->pTargetGC);
}

extern "C" void em8to24SetSpans(DrawablePtr pDraw, GCPtr pGC, char *psrc, DDXPointPtr ppt,
                                int *pwidth, int n, int fSorted) {
    em8to24GCPrivPtr priv = em8to24GetGCPriv(pGC);
    priv->SetSpans(pDraw, pGC, psrc, ppt, pwidth, n, fSorted);
    if (translationDeferred()) return;
    revalidateFor(pDraw);
    const em8to24ScreenInfo *target = recordedTarget(priv->pScreenInfo);
    if (target == nullptr) return;
    // The frame buffer, not psrc, is read back: the target shows the result
    // of the raster op and plane mask as the renderer applied them.
    em8to24TranslateSpans(pDraw, pGC, n, ppt, pwidth, fSorted, target->pTargetDrawable,
                          target->pTargetGC);
}

extern "C" void em8to24SolidFillSpans(DrawablePtr pDraw, GCPtr pGC, int n, DDXPointPtr ppt,
                                      int *pwidth, int fSorted) {
    cfbSolidSpansCopy(pDraw, pGC, n, ppt, pwidth, fSorted);
    if (translationDeferred()) return;
    revalidateFor(pDraw);
    const em8to24ScreenInfo *target = recordedTarget(em8to24GetGCPriv(pGC)->pScreenInfo);
    if (target == nullptr) return;
    GCPtr pTargetGC = target->pTargetGC;
    DrawablePtr pTargetDraw = target->pTargetDrawable;
    updateTargetForeground(pTargetGC, pTargetDraw, pGC->fgPixel);

    RegionPtr clip = em8to24GetCfbPriv(pGC)->pCompositeClip;
    SpanScratch clipped(n, miFindMaxBand(clip));
    // Without storage for the clipped spans the target misses this fill.
    if (!clipped.obtained()) return;
    const int count =
        miClipSpans(clip, ppt, pwidth, n, clipped.points(), clipped.widths(), fSorted);
    // The target GC's ops are read after its validation above.
    pTargetGC->ops->FillSpans(pTargetDraw, pTargetGC, count, clipped.points(), clipped.widths(),
                              fSorted);
}
