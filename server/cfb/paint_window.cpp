// Painting a window's background or border into the frame buffer, over a
// region in screen coordinates, with plain stores on all planes.
#include "cfb/journal_calls.h"
#include "cfb/raster.h"
#include "cfb/row_words.h"

namespace em8::cfb {
namespace {

// What to paint: one pixel, or a pixmap anchored at a screen point.
struct Paint {
    bool pixel = true;
    uint32_t value = 0;
    PixmapPtr pattern = nullptr;
    int ox = 0, oy = 0;
};

bool usable(PixmapPtr p) {
    return p && p->devPrivate && p->drawable.bitsPerPixel == 8 && p->drawable.width > 0 &&
           p->drawable.height > 0;
}

// False when there is nothing to paint.
bool choosePaint(WindowPtr pWin, int what, Paint &paint) {
    if (what == PW_BORDER) {
        if (pWin->borderIsPixel || !usable(pWin->borderPixmap)) {
            paint.value = pWin->borderPixel;
            return true;
        }
        paint = Paint{false, 0, pWin->borderPixmap, pWin->drawable.x, pWin->drawable.y};
        return true;
    }
    // A parent-relative background is the nearest ancestor's own
    // background, anchored at that ancestor's origin.
    WindowPtr w = pWin;
    while (w->backgroundState == ParentRelative && w->parent) w = w->parent;
    switch (w->backgroundState) {
    case BackgroundPixel:
        paint.value = w->backgroundPixel;
        return true;
    case BackgroundPixmap:
        if (!usable(w->backgroundPixmap)) return false;
        paint = Paint{false, 0, w->backgroundPixmap, w->drawable.x, w->drawable.y};
        return true;
    default:
        return false;
    }
}

void paintRegion(WindowPtr pWin, RegionPtr pRegion, const Paint &paint) {
    const Raster fb = rasterOf(&pWin->drawable);
    const Raster tile = paint.pixel ? Raster{} : rasterOf(paint.pattern);
    const BoxRec *boxes = REGION_RECTS(pRegion);
    for (int b = 0, n = REGION_NUM_RECTS(pRegion); b < n; ++b) {
        const int x1 = std::max<int>(boxes[b].x1, 0), x2 = std::min<int>(boxes[b].x2, fb.width);
        const int y1 = std::max<int>(boxes[b].y1, 0), y2 = std::min<int>(boxes[b].y2, fb.height);
        if (x1 >= x2) continue;
        if (paint.pixel) {
            const uint8_t value = uint8_t(paint.value);
            // A border's sides are a pixel or a few wide: byte stores cost
            // less than a call of memset a row.
            if (x2 - x1 == 1) {
                for (int y = y1; y < y2; ++y) fb.row(y)[x1] = value;
                continue;
            }
            if (x2 - x1 <= 4) {
                for (int y = y1; y < y2; ++y)
                    for (uint8_t *p = fb.row(y) + x1, *end = p + (x2 - x1); p < end; ++p) *p = value;
                continue;
            }
            for (int y = y1; y < y2; ++y) std::memset(fb.row(y) + x1, value, std::size_t(x2 - x1));
            continue;
        }
        for (int y = y1; y < y2; ++y)
            repeatInto(fb.row(y) + x1, x2 - x1, tile.row(floorMod(y - paint.oy, tile.height)), tile.width,
                       floorMod(x1 - paint.ox, tile.width));
    }
}

}  // namespace
}  // namespace em8::cfb

extern "C" void cfbPaintWindow(WindowPtr pWin, RegionPtr pRegion, int what) {
    using namespace em8::cfb;
    recordCall("cfbPaintWindow", {asArg(pWin), asArg(pRegion), what});
    if (!pWin || !pRegion) return;
    Paint paint;
    if (choosePaint(pWin, what, paint)) paintRegion(pWin, pRegion, paint);
}
