/*
 * Compares the GC's current FillSpans slot with the renderer's filler and a small table of
 * registered wrappers, whose callbacks are asked afresh on each query.
 */
#include "mi/direct_spans.h"

#include <array>

#include "observe/journal.h"

namespace em8::draw {
namespace {

struct ForwardingWrapper {
    FillSpansProc wrapper = nullptr;
    bool (*onlyForwards)() = nullptr;
};
std::array<ForwardingWrapper, 4> forwarding;

}  // namespace

void letDirectDrawingPast(FillSpansProc wrapper, bool (*onlyForwards)()) {
    // Takes the first entry that is free or already holds this wrapper, so registering it again
    // replaces its callback.
    for (ForwardingWrapper &f : forwarding)
        if (!f.wrapper || f.wrapper == wrapper) {
            f = {wrapper, onlyForwards};
            return;
        }
}

bool spansReachRenderer(GCPtr pGC) {
    const FillSpansProc slot = pGC->ops->FillSpans;
    if (slot == cfbNonTEOps.FillSpans) return true;
    for (const ForwardingWrapper &f : forwarding)
        if (f.wrapper && slot == f.wrapper) return f.onlyForwards();
    return false;
}

std::optional<DirectTarget> directTarget(DrawablePtr pDraw, GCPtr pGC) {
    if (observe::recording() || !pGC->devPrivates || cfbGCPrivateIndex < 0) return std::nullopt;
    const cfbPrivGCPtr priv = cfb::privOf(pGC);
    if (!priv || !priv->pCompositeClip || !spansReachRenderer(pGC)) return std::nullopt;
    DirectTarget t{cfb::rasterOf(pDraw), priv->pCompositeClip};
    // With 1 or 32 bits per pixel the result is empty, even when the spans reach the renderer.
    if (!t.raster.bits || t.raster.bitsPerPixel != 8) return std::nullopt;
    return t;
}

}  // namespace em8::draw
