// Restoring window contents from a backing pixmap: screen pixel (x, y)
// comes from backing pixel (x - xorg, y - yorg); what falls outside the
// backing pixmap or the frame buffer is left alone.
#include "cfb/journal_calls.h"
#include "cfb/raster.h"

extern "C" void cfbRestoreAreas(PixmapPtr pBacking, RegionPtr pRgnRestore, int xorg, int yorg,
                                WindowPtr pWin) {
    using namespace em8::cfb;
    recordCall("cfbRestoreAreas", {asArg(pBacking), asArg(pRgnRestore), xorg, yorg, asArg(pWin)});
    if (!pBacking || !pRgnRestore || !pWin) return;
    const Raster fb = rasterOf(&pWin->drawable), backing = rasterOf(pBacking);
    if (!fb.bits || !backing.bits || backing.bitsPerPixel != 8) return;
    const BoxRec *boxes = REGION_RECTS(pRgnRestore);
    for (int b = 0, n = REGION_NUM_RECTS(pRgnRestore); b < n; ++b) {
        // The box, limited to the frame buffer and to the backing pixmap.
        const int x1 = std::max({int(boxes[b].x1), 0, xorg});
        const int x2 = std::min({int(boxes[b].x2), fb.width, xorg + backing.width});
        const int y1 = std::max({int(boxes[b].y1), 0, yorg});
        const int y2 = std::min({int(boxes[b].y2), fb.height, yorg + backing.height});
        if (x1 >= x2) continue;
        for (int y = y1; y < y2; ++y)
            std::memcpy(fb.row(y) + x1, backing.row(y - yorg) + (x1 - xorg), std::size_t(x2 - x1));
    }
}
