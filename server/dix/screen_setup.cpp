// First cut of screen setup: the six visuals, a default PseudoColor
// colormap and a root window, enough for screens to come up.
#include "dix/screen_setup.h"

#include <array>
#include <new>

#include "server.h"

namespace em8::server {
namespace {

constexpr int kVisualCapacity = 32;
std::array<std::array<VisualRec, kVisualCapacity>, MAXSCREENS> screenVisuals{};
std::array<ColormapPtr, MAXSCREENS> defaultMaps{};

VisualRec builtinVisual(int c_class) {
    VisualRec v{};
    v.c_class = static_cast<int16_t>(c_class);
    v.bitsPerRGBValue = 8;
    v.ColormapEntries = 256;
    v.nplanes = 8;
    if (c_class == TrueColor || c_class == DirectColor) {
        v.redMask = 0x07, v.greenMask = 0x38, v.blueMask = 0xc0;
        v.offsetRed = 0, v.offsetGreen = 3, v.offsetBlue = 6;
        v.ColormapEntries = 8;
    }
    return v;
}

}  // namespace

void createScreenVisuals(ScreenPtr pScreen) {
    auto &visuals = screenVisuals.at(static_cast<size_t>(pScreen->myNum));
    for (int c = StaticGray; c <= DirectColor; ++c) {
        visuals[static_cast<size_t>(c)] = builtinVisual(c);
        visuals[static_cast<size_t>(c)].vid = NewResourceID();
    }
    pScreen->visuals = visuals.data();
    pScreen->numVisuals = 6;
}

ColormapPtr createDefaultColormap(ScreenPtr pScreen) {
    auto *pmap = new ColormapRec{};
    pmap->pVisual = &pScreen->visuals[PseudoColor];
    pmap->c_class = PseudoColor;
    pmap->pScreen = pScreen;
    pmap->mid = NewResourceID();
    pmap->red = new Entry[256]();
    AddResource(pmap->mid, RT_COLORMAP, pmap);
    pScreen->defColormap = pmap->mid;
    defaultMaps.at(static_cast<size_t>(pScreen->myNum)) = pmap;
    if (pScreen->InstallColormap) pScreen->InstallColormap(pmap);
    return pmap;
}

WindowPtr createRootWindow(ScreenPtr pScreen) {
    auto *pWin = new WindowRec{};
    pWin->drawable.type = DRAWABLE_WINDOW;
    pWin->drawable.c_class = InputOutput;
    pWin->drawable.depth = 8;
    pWin->drawable.bitsPerPixel = 8;
    pWin->drawable.id = NewResourceID();
    pWin->drawable.width = pScreen->width;
    pWin->drawable.height = pScreen->height;
    pWin->drawable.pScreen = pScreen;
    BoxRec box{0, 0, static_cast<int16_t>(pScreen->width), static_cast<int16_t>(pScreen->height)};
    pWin->clipList = pWin->borderClip = pWin->winSize = pWin->borderSize = RegionRec{box, nullptr};
    pWin->optional = new WindowOptRec{pScreen->defColormap, &pScreen->visuals[PseudoColor]};
    pWin->backgroundState = BackgroundPixel;
    pWin->borderIsPixel = 1;
    pWin->mapped = pWin->realized = pWin->viewable = 1;
    AddResource(pWin->drawable.id, RT_WINDOW, pWin);
    pScreen->root = pWin;
    return pWin;
}

void destroyScreenWindows(ScreenPtr pScreen) {
    WindowPtr pWin = pScreen->root;
    if (!pWin) return;
    FreeResource(pWin->drawable.id);
    delete pWin->optional;
    delete pWin;
    pScreen->root = nullptr;
}

void destroyScreenColormaps(ScreenPtr pScreen) {
    ColormapPtr &pmap = defaultMaps.at(static_cast<size_t>(pScreen->myNum));
    if (pmap) {
        FreeResource(pmap->mid);
        delete[] pmap->red;
        delete pmap;
        pmap = nullptr;
    }
    pScreen->visuals = nullptr;
    pScreen->numVisuals = 0;
}

}  // namespace em8::server
