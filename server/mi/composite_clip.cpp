// The composite clip: where a GC may draw on a drawable, in screen
// coordinates for windows and pixmap coordinates for pixmaps.
#include "cfb/journal_calls.h"
#include "cfb/raster.h"
#include "mi/gc_internal.h"
#include "regions/regions.h"

namespace em8::mi {

void computeCompositeClip(GCPtr pGC, DrawablePtr pDraw) {
    cfbPrivGCPtr priv = cfb::privOf(pGC);
    RegionPtr clip = priv->freeCompClip ? priv->pCompositeClip : nullptr;
    if (!clip) {
        clip = regions::create(nullptr);
        if (!clip) return;  // keep whatever clip there was
        priv->pCompositeClip = clip;
        priv->freeCompClip = 1;
    }

    if (pDraw->type == DRAWABLE_PIXMAP) {
        const BoxRec bounds{0, 0, int16_t(pDraw->width), int16_t(pDraw->height)};
        regions::reset(clip, &bounds);
    } else if (pDraw->type != DRAWABLE_WINDOW) {
        regions::empty(clip);  // an input-only window shows nothing drawn on it
    } else {
        auto *pWin = reinterpret_cast<WindowPtr>(pDraw);
        if (pGC->subWindowMode == IncludeInferiors)
            // The whole inside, over the children too, where it is not
            // hidden by ancestors or siblings.
            regions::intersect(clip, &pWin->winSize, &pWin->borderClip);
        else
            regions::copy(clip, &pWin->clipList);
    }

    if (pGC->clientClipType != CT_NONE && pGC->clientClip) {
        // The client clip is relative to the clip origin in the drawable.
        RegionRec client;
        regions::initEmpty(&client);
        regions::copy(&client, static_cast<RegionPtr>(pGC->clientClip));
        regions::translate(&client, pDraw->x + pGC->clipOrg.x, pDraw->y + pGC->clipOrg.y);
        regions::intersect(clip, clip, &client);
        regions::uninit(&client);
    }
}

}  // namespace em8::mi

extern "C" void miComputeCompositeClip(GCPtr pGC, DrawablePtr pDrawable) {
    em8::cfb::recordCall("miComputeCompositeClip",
                         {em8::cfb::asArg(pGC), em8::cfb::asArg(pDrawable)});
    em8::mi::computeCompositeClip(pGC, pDrawable);
}
