// Screens and the server's lifetime: adding screens with their frame
// buffer, target, visuals, default colormap and root window, and resetting
// the whole server into a new generation.
#include <array>
#include <memory>

#include "gc_store.h"
#include "pixmap_store.h"
#include "privates.h"
#include "resources.h"
#include "screen_setup.h"
#include "server.h"
#include "target/target_store.h"

namespace em8::server {

namespace {

constexpr int kMaxDimension = 32767;

// Each record has its own heap allocation, so a ScreenPtr stays valid when ownership moves into
// this array and until ResetServer.
std::array<std::unique_ptr<ScreenRec>, MAXSCREENS> screens;
int screenCount = 0;

// Colormap hooks do nothing until a program wires them.
void storeColorsNoop(ColormapPtr, int, xColorItem *) {}
void installColormapNoop(ColormapPtr) {}
void uninstallColormapNoop(ColormapPtr) {}

bool configOk(const ScreenConfig &config) {
    if (config.width < 1 || config.width > kMaxDimension) return false;
    if (config.height < 1 || config.height > kMaxDimension) return false;
    // At 8 bits per pixel a row needs one byte per pixel, so the width is the smallest stride
    // allowed.
    return config.devKind == 0 || config.devKind >= config.width;
}

void wirePlainRenderer(ScreenRec &s) {
    s.CreateGC = cfbCreateGC;
    s.DestroyGC = cfbDestroyGC;
    s.CreatePixmap = cfbCreatePixmap;
    s.DestroyPixmap = cfbDestroyPixmap;
    s.PaintWindowBackground = cfbPaintWindow;
    s.PaintWindowBorder = cfbPaintWindow;
    s.RestoreAreas = cfbRestoreAreas;
    s.StoreColors = storeColorsNoop;
    s.InstallColormap = installColormapNoop;
    s.UninstallColormap = uninstallColormapNoop;
    s.GetSpans = cfbGetSpans;
    s.GetImage = cfbGetImage;
}

}  // namespace

ScreenPtr AddScreen(const ScreenConfig &config) {
    if (screenCount >= MAXSCREENS || !configOk(config)) return nullptr;
    // The renderer's own index comes first in every generation.
    if (cfbGCPrivateIndex < 0) cfbGCPrivateIndex = newGCPrivateIndex();

    auto screen = std::make_unique<ScreenRec>();
    ScreenRec &s = *screen;
    // The number must be set before reserveGCPrivate, which uses it to pick the screen's
    // reservation list.
    s.myNum = screenCount;
    s.id = NewResourceID();
    s.width = static_cast<uint16_t>(config.width);
    s.height = static_cast<uint16_t>(config.height);
    s.rootDepth = 8;
    s.whitePixel = 1;
    s.blackPixel = 0;
    wirePlainRenderer(s);

    // A stride of 0 becomes the bare width here, because createPixmapWithStride would pad it: a
    // width of 33 keeps 33 bytes per row instead of 36.
    const int devKind = config.devKind ? config.devKind : config.width;
    PixmapPtr frameBuffer = createPixmapWithStride(&s, config.width, config.height, 8, devKind);
    if (!frameBuffer) return nullptr;
    s.devPrivate = frameBuffer;
    reserveGCPrivate(&s, cfbGCPrivateIndex, sizeof(cfbPrivGC));
    // Until this succeeds the screen is in neither the array nor the count. On failure the frame
    // buffer is freed by hand and the record by its unique_ptr, and the next attempt gets the same
    // number.
    if (!createTarget(&s)) {
        freePixmap(frameBuffer);
        return nullptr;
    }

    ScreenPtr pScreen = screen.get();
    screens[static_cast<std::size_t>(screenCount)] = std::move(screen);
    ++screenCount;
    // The order matters: the colormap is made for the PseudoColor visual, and the root window
    // takes both that visual and the colormap's id.
    createScreenVisuals(pScreen);
    createDefaultColormap(pScreen);
    createRootWindow(pScreen);
    return pScreen;
}

int ScreenCount() {
    return screenCount;
}

// Numbers run from 0 to ScreenCount() - 1; others give null.
ScreenPtr GetScreen(int n) {
    if (n < 0 || n >= screenCount) return nullptr;
    return screens[static_cast<std::size_t>(n)].get();
}

void ResetServer() {
    // GCs first: freeing them may call into screens and drop pixmaps.
    freeAllGCs();
    for (int n = screenCount - 1; n >= 0; --n) {
        ScreenPtr pScreen = screens[static_cast<std::size_t>(n)].get();
        // Teardown runs against the order of creation: windows, then colormaps with their visuals,
        // then the target, with the last screen first.
        destroyScreenWindows(pScreen);
        destroyScreenColormaps(pScreen);
        destroyTarget(pScreen);
    }
    freeAllPixmaps();  // frame buffers and whatever programs left behind
    // The records go only after the GCs, windows and pixmaps, which hold pointers to their screen.
    for (auto &s : screens) s.reset();
    screenCount = 0;
    // The table does not own its objects, so this only forgets the ids still listed and starts the
    // numbering again.
    resetResources();
    resetGCPrivates();
    // Raised last, once everything belonging to the old generation is gone.
    ++serverGeneration;
}

// Gives 0 for a missing screen or frame buffer and for a point outside it, so 0 may also be a real
// pixel value. The byte is found at y * devKind + x: with a stride of 640, the point (3, 2) is
// byte 1283.
uint8_t FrameBufferPixel(ScreenPtr pScreen, int x, int y) {
    if (!pScreen) return 0;
    PixmapPtr fb = FrameBuffer(pScreen);
    if (!fb || x < 0 || y < 0 || x >= fb->drawable.width || y >= fb->drawable.height) return 0;
    return static_cast<const uint8_t *>(
        fb->devPrivate)[static_cast<std::size_t>(y) * static_cast<std::size_t>(fb->devKind) +
                        static_cast<std::size_t>(x)];
}

}  // namespace em8::server
