// Backing store: saving a window's visible pixels into its backing pixmap
// and restoring parts of it through the screen's restore hook.
#include <cstddef>
#include <cstdint>

#include "dix/exposure.h"
#include "dix/window.h"
#include "server.h"

namespace em8::server {
namespace {

uint8_t *pixelAt(PixmapPtr pPixmap, int x, int y) {
    return static_cast<uint8_t *>(pPixmap->devPrivate) +
           static_cast<std::ptrdiff_t>(y) * pPixmap->devKind + x;
}

// Copies the boxes of visible (screen coordinates) from the frame buffer to
// the backing pixmap, whose pixel (x, y) is window pixel (x, y).
void copyVisible(WindowPtr pWin, const dix::Region &visible) {
    PixmapPtr fb = FrameBuffer(pWin->drawable.pScreen);
    PixmapPtr backing = pWin->backingPixmap;
    dix::Region area(visible);
    area.intersect(dix::Region(dix::makeBox(0, 0, fb->drawable.width, fb->drawable.height)));
    area.intersect(dix::backingArea(pWin));
    const int wx = pWin->drawable.x, wy = pWin->drawable.y;
    for (const BoxRec &b : area.boxes())
        for (int y = b.y1; y < b.y2; ++y)
            for (int x = b.x1; x < b.x2; ++x) *pixelAt(backing, x - wx, y - wy) = *pixelAt(fb, x, y);
}

}  // namespace

void SaveToBacking(WindowPtr pWin) {
    if (!pWin || !dix::isInputOutput(pWin)) return;
    ScreenPtr pScreen = pWin->drawable.pScreen;
    PixmapPtr &backing = pWin->backingPixmap;
    if (backing && (backing->drawable.width != pWin->drawable.width ||
                    backing->drawable.height != pWin->drawable.height)) {
        DestroyPixmap(backing);
        backing = nullptr;
    }
    if (!backing) backing = CreatePixmap(pScreen, pWin->drawable.width, pWin->drawable.height, 8);
    if (!backing) return;
    copyVisible(pWin, dix::Region(pWin->clipList));
}

void RestoreFromBacking(WindowPtr pWin, int x, int y, int width, int height) {
    if (!pWin || !pWin->backingPixmap || width < 0 || height < 0) return;
    ScreenPtr pScreen = pWin->drawable.pScreen;
    if (!pScreen->RestoreAreas) return;
    // Width or height 0: to the window's edge, as for ClearArea.
    const long w = width ? width : long{pWin->drawable.width} - x;
    const long h = height ? height : long{pWin->drawable.height} - y;
    if (w <= 0 || h <= 0) return;
    const long x1 = long{pWin->drawable.x} + x, y1 = long{pWin->drawable.y} + y;
    dix::Region area(dix::makeBox(x1, y1, x1 + w, y1 + h));
    area.intersect(pWin->clipList).intersect(dix::backingArea(pWin));
    if (area.empty()) return;
    pScreen->RestoreAreas(pWin->backingPixmap, area.ptr(), pWin->drawable.x, pWin->drawable.y, pWin);
}

}  // namespace em8::server
