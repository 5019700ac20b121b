// Showing a region of a window on the target after an area operation:
// row by row through the translation, or, for a solid fill, by filling the
// rows on the target in the translated colour.  Regions are in screen
// coordinates, which the frame buffer and the target share.
#include <span>

#include "translate/translate.h"

namespace {

// The boxes of a region in stored order: the extents when it has no data.
std::span<const BoxRec> regionBoxes(RegionPtr pRegion) {
    if (pRegion->data == nullptr) return {&pRegion->extents, 1};
    const long count = pRegion->data->numRects;
    if (count < 1) return {};
    return {REGION_BOXPTR(pRegion), static_cast<std::size_t>(count)};
}

// The target of the screen the frame buffer itself belongs to; null when
// that screen was never registered (there is nowhere to draw).
const em8to24ScreenInfo *targetOf(PixmapPtr frameBuffer) {
    const int screen = frameBuffer->drawable.pScreen->myNum;
    return isServedScreen(screen) ? recordedTarget(&em8to24Info[screen]) : nullptr;
}

}  // namespace

extern "C" {

void em8to24SiphonArea(DrawablePtr pDraw, RegionPtr pRegion) {
    if (translationDeferred()) return;
    revalidateFor(pDraw);
    const std::span<const BoxRec> boxes = regionBoxes(pRegion);
    if (boxes.empty()) return;

    auto *frameBuffer = static_cast<PixmapPtr>(pDraw->pScreen->devPrivate);
    const em8to24ScreenInfo *target = targetOf(frameBuffer);
    if (target == nullptr) return;
    const auto *base = static_cast<const uint8_t *>(frameBuffer->devPrivate);
    const int stride = frameBuffer->devKind;

    for (const BoxRec &box : boxes) {
        const int width = box.x2 - box.x1;
        for (int y = box.y1; y < box.y2; ++y)
            translateSpan(target->pTargetDrawable, target->pTargetGC, base, stride, box.x1, y,
                          width);
    }
}

void em8to24SiphonAreaSolid(DrawablePtr pDraw, RegionPtr pRegion, uint32_t pixel) {
    if (translationDeferred()) return;
    revalidateFor(pDraw);

    auto *frameBuffer = static_cast<PixmapPtr>(pDraw->pScreen->devPrivate);
    const em8to24ScreenInfo *target = targetOf(frameBuffer);
    if (target == nullptr) return;
    GCPtr pTargetGC = target->pTargetGC;
    DrawablePtr pTargetDraw = target->pTargetDrawable;
    updateTargetForeground(pTargetGC, pTargetDraw, pixel);

    for (const BoxRec &box : regionBoxes(pRegion)) {
        DDXPointRec origin;
        origin.x = box.x1;
        int width = box.x2 - box.x1;
        for (int y = box.y1; y < box.y2; ++y) {
            origin.y = static_cast<int16_t>(y);
            pTargetGC->ops->FillSpans(pTargetDraw, pTargetGC, 1, &origin, &width, 1);
        }
    }
}

}  // extern "C"
