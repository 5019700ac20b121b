/*
 * Makes each screen usable for clients before requests are served, and answers questions about
 * visuals. For a screen whose default colormap exists, black and white are allocated first,
 * because the root's background copies the black cell; then the colormap is installed. The window,
 * colormap, input and XKB setups follow once the loop has finished with the screens.
 */
#include "dispatch/screens.h"

#include "dispatch/colormap_family.h"
#include "dispatch/events.h"
#include "dispatch/input.h"
#include "dispatch/window_state.h"
#include "dispatch/window_tree.h"
#include "dispatch/xkb.h"
#include "dispatch/xserver.h"
#include "server.h"

namespace em8::dispatch {

void prepareScreens() {
    static bool resetRegistered = false;
    // Guards the reset callback alone: a further call registers no second one but repeats
    // everything below.
    if (!resetRegistered) {
        xserver().onReset([] { forgetAllWindowStates(); });
        resetRegistered = true;
    }
    for (int n = 0; n < server::ScreenCount(); ++n) {
        ScreenPtr pScreen = server::GetScreen(n);
        auto *pmap = static_cast<ColormapPtr>(LookupIDByType(pScreen->defColormap, RT_COLORMAP));
        // Without its default colormap a screen keeps its pixels and root as they were.
        if (!pmap) continue;
        // The first two cells: black at 0 and white at 1, as the screen says.
        if (auto black = server::AllocColor(pmap, 0, 0, 0)) pScreen->blackPixel = *black;
        if (auto white = server::AllocColor(pmap, 0xffff, 0xffff, 0xffff)) pScreen->whitePixel = *white;
        pScreen->root->backgroundPixel = pScreen->blackPixel;
        server::InstallColormap(pmap);
        windowState(pScreen->root).visual = pScreen->root->optional->visual->vid;
    }
    registerWindowFamily();
    prepareColormaps();
    prepareInputFamilies();
    prepareXkb();
    server::SetExposureHandler([](WindowPtr pWin, const RegionRec &exposed) { sendExposures(pWin, exposed); });
}

VisualPtr windowVisual(WindowPtr pWin) {
    WindowPtr holder = pWin;
    while (holder && !(holder->optional && holder->optional->visual)) holder = holder->parent;
    // Null when neither the window nor an ancestor records a visual.
    return holder ? holder->optional->visual : nullptr;
}

VisualPtr findVisual(ScreenPtr pScreen, uint32_t vid) {
    for (int i = 0; i < pScreen->numVisuals; ++i)
        if (pScreen->visuals[i].vid == vid) return &pScreen->visuals[i];
    return nullptr;
}

}  // namespace em8::dispatch
