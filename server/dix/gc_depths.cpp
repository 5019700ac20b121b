// GCs for the protocol's graphics requests: GCs of any depth, and CopyGC.
#include <utility>

#include "graphics.h"
#include "server.h"

namespace em8::server {

GCPtr CreateGCForDepth(DrawablePtr pDraw, uint32_t mask, const GCValues &values) {
    if (!pDraw || !pDraw->pScreen) return nullptr;
    ScreenPtr pScreen = pDraw->pScreen;
    if (pDraw->depth == pScreen->rootDepth) return CreateGC(pDraw, mask, values);
    // The renderer's GC for the time of this one creation; freeing it later
    // through the screen's DestroyGC releases only the renderer's state.
    auto hook = std::exchange(pScreen->CreateGC, cfbCreateGC);
    GCPtr pGC = CreateGC(pDraw, mask, values);
    pScreen->CreateGC = hook;
    return pGC;
}

// The GC's funcs do the copying (the renderer's CopyGC shares tiles and
// stipples by reference and copies the clip and dashes), so every layer
// wrapped around them sees the change.
bool CopyGC(GCPtr src, uint32_t mask, GCPtr dst) {
    mask &= GCAllBits;
    if (!src || !dst || src->pScreen != dst->pScreen || src->depth != dst->depth) return false;
    if (src == dst || mask == 0) return true;
    if (!dst->funcs || !dst->funcs->CopyGC) return false;
    FontPtr font = dst->font;
    dst->funcs->CopyGC(src, mask, dst);
    // The copied font gains the reference the replaced one loses.
    if (dst->font != font) {
        ReferenceFont(dst->font);
        CloseFont(font);
    }
    dst->stateChanges |= mask;
    return true;
}

}  // namespace em8::server
