// The per-screen pieces that screen creation and server reset call on:
// visuals, the default colormap and the root window.  AddScreen calls
// createScreenVisuals, createDefaultColormap and createRootWindow in that
// order; ResetServer calls destroyScreenWindows, then destroyScreenColormaps.
#pragma once

#include "host/services.h"

namespace em8::server {

// One visual of each of the six classes into pScreen->visuals and
// pScreen->numVisuals.  The PseudoColor one is the screen's default.
void createScreenVisuals(ScreenPtr pScreen);

// A PseudoColor colormap, registered as RT_COLORMAP; pScreen->defColormap
// becomes its id and it is installed (pScreen->InstallColormap when wired).
ColormapPtr createDefaultColormap(ScreenPtr pScreen);

// The root window: screen-sized, no border, mapped and realized, with an
// optional record naming the default colormap and background pixel 0.
// Becomes pScreen->root.
WindowPtr createRootWindow(ScreenPtr pScreen);

// Frees the whole window tree of the screen, root included.
void destroyScreenWindows(ScreenPtr pScreen);

// Frees every colormap of the screen, and its visuals.
void destroyScreenColormaps(ScreenPtr pScreen);

}  // namespace em8::server
