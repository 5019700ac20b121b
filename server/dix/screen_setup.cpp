// Screen setup and teardown: the pieces AddScreen and ResetServer call.
#include "dix/screen_setup.h"

#include "dix/colormap.h"
#include "dix/visual.h"
#include "dix/window.h"
#include "server.h"

namespace em8::server {

void createScreenVisuals(ScreenPtr pScreen) { dix::installBuiltinVisuals(pScreen); }

// On failure defColormap is left as it was and nothing is installed.
ColormapPtr createDefaultColormap(ScreenPtr pScreen) {
    ColormapPtr pmap = CreateColormap(pScreen, FindVisual(pScreen, PseudoColor));
    if (!pmap) return nullptr;
    pScreen->defColormap = pmap->mid;
    InstallColormap(pmap);
    return pmap;
}

// Reads defColormap, so the default colormap has to be created first.
WindowPtr createRootWindow(ScreenPtr pScreen) {
    pScreen->root = dix::createRoot(pScreen, FindVisual(pScreen, PseudoColor), pScreen->defColormap);
    return pScreen->root;
}

// Clearing the root makes a second call harmless, and leaves no pointer to the freed tree.
void destroyScreenWindows(ScreenPtr pScreen) {
    if (!pScreen->root) return;
    dix::freeWindowTree(pScreen->root);
    pScreen->root = nullptr;
}

// The visuals are released last because the colormaps were created for them.
void destroyScreenColormaps(ScreenPtr pScreen) {
    dix::freeScreenColormaps(pScreen);
    pScreen->defColormap = 0;
    dix::releaseScreenVisuals(pScreen);
}

}  // namespace em8::server
