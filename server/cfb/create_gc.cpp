// Setting a GC up for the 8-bit renderer, and releasing what the renderer
// holds for it.
#include "cfb/cfb_internal.h"
#include "cfb/journal_calls.h"
#include "cfb/raster.h"
#include "regions/regions.h"

namespace {

const GCFuncs cfbGCFuncs = {
    .ValidateGC = cfbValidateGC,
    .ChangeGC = miChangeGC,
    .CopyGC = miCopyGC,
    .DestroyGC = miDestroyGC,
    .ChangeClip = miChangeClip,
    .DestroyClip = miDestroyClip,
    .CopyClip = miCopyClip,
    .devPrivate = 0,
};

}  // namespace

extern "C" Bool cfbCreateGC(GCPtr pGC) {
    em8::cfb::CallRecord call("cfbCreateGC", {em8::cfb::asArg(pGC)});
    if (em8::observe::faults().cfbCreateGC.trip()) return call.result(0);

    pGC->funcs = &cfbGCFuncs;
    pGC->ops = const_cast<GCOps *>(&cfbNonTEOps);  // shared, never written
    pGC->miTranslate = 1;

    cfbPrivGCPtr priv = em8::cfb::privOf(pGC);
    priv->rop = uint8_t(em8::cfb::reduceRasterOp(pGC->alu, pGC->fgPixel, pGC->planemask,
                                                 &priv->and_, &priv->xor_));
    priv->oneRect = 0;
    priv->freeCompClip = 0;
    priv->pRotatedPixmap = nullptr;
    priv->pCompositeClip = nullptr;
    priv->fillSpans = em8::cfb::chooseFiller(pGC);
    return call.result(1);
}

extern "C" void cfbDestroyGC(GCPtr pGC) {
    em8::cfb::recordCall("cfbDestroyGC", {em8::cfb::asArg(pGC)});
    cfbPrivGCPtr priv = em8::cfb::privOf(pGC);
    // The operations vector is not ours to release: the shared one is never
    // freed, and whoever installed a private copy releases it.
    if (priv->pRotatedPixmap) {
        pGC->pScreen->DestroyPixmap(priv->pRotatedPixmap);
        priv->pRotatedPixmap = nullptr;
    }
    if (priv->freeCompClip) em8::regions::destroy(priv->pCompositeClip);
    priv->pCompositeClip = nullptr;
    priv->freeCompClip = 0;
}
