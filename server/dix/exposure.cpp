// Painting newly visible parts of windows, and ClearArea.
#include "dix/exposure.h"

#include "clip_changes.h"
#include "dix/serial.h"
#include "dix/window.h"
#include "server.h"

namespace em8::server::dix {
namespace {

ExposureHandler &exposureHandler() {
    static ExposureHandler handler;
    return handler;
}

ClipChangeHandler &clipChangeHandler() {
    static ClipChangeHandler handler;
    return handler;
}

void paintBorder(WindowPtr pWin, Region &region) {
    ScreenPtr pScreen = pWin->drawable.pScreen;
    if (pWin->borderWidth == 0 || region.empty() || !pScreen->PaintWindowBorder) return;
    pScreen->PaintWindowBorder(pWin, region.ptr(), PW_BORDER);
}

// Restores what the backing pixmap holds of the exposed inside and paints
// the rest with the background.
void paintInside(WindowPtr pWin, Region &exposed) {
    ScreenPtr pScreen = pWin->drawable.pScreen;
    if (exposed.empty()) return;
    if (pWin->backingStore != NotUseful && pWin->backingPixmap && pScreen->RestoreAreas) {
        Region saved = backingArea(pWin);
        Region restore(exposed);
        restore.intersect(saved);
        if (!restore.empty())
            pScreen->RestoreAreas(pWin->backingPixmap, restore.ptr(), pWin->drawable.x, pWin->drawable.y, pWin);
        exposed.subtract(saved);
    }
    paintBackground(pWin, exposed);
}

// Paints and reports what the window shows now of border and inside that
// it did not show before (everything when it moved or changed size), less
// what was copied; gives it a new serial number when its geometry or its
// clipList changed.
void exposeWindow(WindowPtr pWin, bool changed, Region border, Region inside, const Region &copied) {
    if (changed) pWin->drawable.serialNumber = NextSerialNumber();
    if (!isInputOutput(pWin) || !pWin->realized) return;
    if (overlaps(copied.extents(), pWin->borderClip.extents)) {
        border.subtract(copied);
        inside.subtract(copied);
    }
    paintBorder(pWin, border);
    paintInside(pWin, inside);
    if (!inside.empty() && exposureHandler()) exposureHandler()(pWin, *inside.ptr());
}

// A window remembered whole.
void exposeWhole(WindowPtr pWin, const WindowSnapshot &old, const Region &copied) {
    const bool geometryChanged = old.x != pWin->drawable.x || old.y != pWin->drawable.y ||
                                 old.width != pWin->drawable.width || old.height != pWin->drawable.height;
    if (geometryChanged) {
        // All of it is new, less what was copied (often all of it, as for
        // the windows inside one that moved): that first, once.
        if (!isInputOutput(pWin) || !pWin->realized) return exposeWindow(pWin, true, Region(), Region(), copied);
        Region fresh(pWin->borderClip);
        if (overlaps(copied.extents(), fresh.extents())) fresh.subtract(copied);
        if (fresh.empty()) return exposeWindow(pWin, true, Region(), Region(), copied);
        Region inside = Region::intersection(fresh.rec(), pWin->clipList);
        return exposeWindow(pWin, true, std::move(fresh.subtract(pWin->winSize)), std::move(inside), Region());
    }
    const bool clipChanged = !sameArea(old.clipList.rec(), pWin->clipList);
    Region border(pWin->borderClip);
    border.subtract(pWin->winSize);
    Region inside(pWin->clipList);
    border.subtract(Region(old.borderClip).subtract(old.winSize()));
    inside.subtract(old.clipList);
    exposeWindow(pWin, clipChanged, std::move(border), std::move(inside), copied);
}

// A window whose clip lists changed within an area only.
void exposePart(WindowPtr pWin, const ClipUpdate::Part &part, const Region &copied) {
    // Only lost area (the common case under a window mapped or raised).
    if (part.onlyLost) return exposeWindow(pWin, part.clipLost, Region(), Region(), copied);
    if (part.newBorder.empty() && part.newClip.empty())
        return exposeWindow(pWin, !part.oldClip.empty(), Region(), Region(), copied);
    Region border(part.newBorder);
    if (!part.oldBorder.empty()) border.subtract(part.oldBorder);
    border.subtract(pWin->winSize);
    Region inside(part.newClip);
    // Only gained area (under a window unmapped or destroyed): nothing to
    // compare.
    if (part.oldClip.empty()) {
        const bool gained = !inside.empty();
        return exposeWindow(pWin, gained, std::move(border), std::move(inside), copied);
    }
    inside.subtract(part.oldClip);
    exposeWindow(pWin, !sameArea(part.oldClip.rec(), part.newClip.rec()), std::move(border), std::move(inside),
                 copied);
}

}  // namespace

void exposeChanges(const ClipUpdate &clips, const Region &copied) {
    if (const ClipChangeHandler &reached = clipChangeHandler())
        for (const ClipUpdate::Touched &t : clips.touched()) reached(t.win);
    for (const ClipUpdate::Touched &t : clips.touched()) {
        if (t.before) exposeWhole(t.win, *t.before, copied);
        else exposePart(t.win, t.part, copied);
    }
}

void TreeUpdate::finish() {
    clips_.recompute();
    const Region copied = copyKeptContents(clips_, kept_);
    kept_.clear();
    exposeChanges(clips_, copied);
}

}  // namespace em8::server::dix

namespace em8::server {

void SetExposureHandler(ExposureHandler handler) { dix::exposureHandler() = std::move(handler); }
void SetClipChangeHandler(ClipChangeHandler handler) { dix::clipChangeHandler() = std::move(handler); }

}  // namespace em8::server

namespace em8::server::dix {

void paintBackground(WindowPtr pWin, Region &region) {
    ScreenPtr pScreen = pWin->drawable.pScreen;
    if (pWin->backgroundState == None || region.empty() || !pScreen->PaintWindowBackground) return;
    pScreen->PaintWindowBackground(pWin, region.ptr(), PW_BACKGROUND);
}

Region backingArea(WindowPtr pWin) {
    if (!pWin->backingPixmap) return Region();
    const DrawableRec &b = pWin->backingPixmap->drawable;
    return Region(makeBox(pWin->drawable.x, pWin->drawable.y, long{pWin->drawable.x} + b.width,
                          long{pWin->drawable.y} + b.height));
}

}  // namespace em8::server::dix

namespace em8::server {

void ClearArea(WindowPtr pWin, int x, int y, int width, int height) {
    if (!pWin || width < 0 || height < 0) return;
    const long w = width ? width : long{pWin->drawable.width} - x;
    const long h = height ? height : long{pWin->drawable.height} - y;
    if (w <= 0 || h <= 0) return;
    const long x1 = long{pWin->drawable.x} + x, y1 = long{pWin->drawable.y} + y;
    dix::Region area(dix::makeBox(x1, y1, x1 + w, y1 + h));
    area.intersect(pWin->clipList);
    dix::paintBackground(pWin, area);
}

}  // namespace em8::server
