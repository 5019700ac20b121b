// The host's colormap hooks and single-pixel lookup.
#include "translate/translate.h"

namespace {

// The entry of CachedMaps for a colormap's screen, or null for a screen
// number no table of the module has room for.
ColormapPtr *cachedMapSlot(ColormapPtr pmap) {
    const int screen = pmap->pScreen->myNum;
    return isServedScreen(screen) ? &CachedMaps[screen] : nullptr;
}

}  // namespace

extern "C" {

// The table's claim on a colormap ends when its cells change (or when the
// host is about to free it), so the next use rebuilds.
void em8to24StoreColors(ColormapPtr pmap, int, xColorItem *) {
    if (pmap == pLastMap) pLastMap = nullptr;
}

void em8to24InstallColormap(ColormapPtr pmap) {
    if (ColormapPtr *slot = cachedMapSlot(pmap)) *slot = pmap;
}

void em8to24UninstallColormap(ColormapPtr pmap) {
    if (ColormapPtr *slot = cachedMapSlot(pmap)) *slot = nullptr;
}

uint32_t em8to24LookupColor(DrawablePtr pDraw, void *, uint32_t pixel) {
    revalidateFor(pDraw);
    return lookup[pixel & 0xff];
}

}  // extern "C"
