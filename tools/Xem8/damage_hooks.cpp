/*
 * Puts a wrapper in front of three of a screen's hooks: it calls the hook it replaced, kept in a
 * table by screen number, and then records the region as damage. Window moves arrive another way,
 * through a copy handler, which records the copied region while batching is on and otherwise
 * passes it straight to em8to24SiphonArea.
 */
#include "damage_hooks.h"

#include <array>

#include "dispatch/damage.h"
#include "em8to24.h"
#include "server.h"

namespace xem8 {
namespace {

// The wrapped hooks of each screen.
struct WrappedHooks {
    decltype(ScreenRec::PaintWindowBackground) paintBackground = nullptr;
    decltype(ScreenRec::PaintWindowBorder) paintBorder = nullptr;
    decltype(ScreenRec::RestoreAreas) restoreAreas = nullptr;
};
std::array<WrappedHooks, MAXSCREENS> wrapped;

WrappedHooks &hooksOf(ScreenPtr pScreen) {
    return wrapped[static_cast<size_t>(pScreen->myNum)];
}

void paintBackground(WindowPtr pWin, RegionPtr pRegion, int what) {
    hooksOf(pWin->drawable.pScreen).paintBackground(pWin, pRegion, what);
    em8::dispatch::recordScreenDamage(pWin->drawable.pScreen, *pRegion);
}

void paintBorder(WindowPtr pWin, RegionPtr pRegion, int what) {
    hooksOf(pWin->drawable.pScreen).paintBorder(pWin, pRegion, what);
    em8::dispatch::recordScreenDamage(pWin->drawable.pScreen, *pRegion);
}

void restoreAreas(PixmapPtr pBacking, RegionPtr pRegion, int xorg, int yorg, WindowPtr pWin) {
    hooksOf(pWin->drawable.pScreen).restoreAreas(pBacking, pRegion, xorg, yorg, pWin);
    em8::dispatch::recordScreenDamage(pWin->drawable.pScreen, *pRegion);
}

}  // namespace

void recordHookDamage(ScreenPtr pScreen) {
    if (!pScreen || pScreen->myNum < 0 || pScreen->myNum >= MAXSCREENS) return;
    WrappedHooks &h = hooksOf(pScreen);
    // The old hooks are saved before the fields are overwritten, because the wrappers call through
    // this entry. Call this once for each new ScreenRec: a second call would save the wrappers
    // themselves, and they would then recurse without end.
    h = {pScreen->PaintWindowBackground, pScreen->PaintWindowBorder, pScreen->RestoreAreas};
    // A hook that is null stays null, so no wrapper is installed that would call through an empty
    // entry.
    if (h.paintBackground) pScreen->PaintWindowBackground = paintBackground;
    if (h.paintBorder) pScreen->PaintWindowBorder = paintBorder;
    if (h.restoreAreas) pScreen->RestoreAreas = restoreAreas;
    // Contents a window move copied in the frame buffer.
    em8::server::SetWindowCopyHandler([](WindowPtr pWin, RegionPtr copied) {
        if (em8::dispatch::damageBatching())
            em8::dispatch::recordScreenDamage(pWin->drawable.pScreen, *copied);
        else
            em8to24SiphonArea(&pWin->drawable, copied);
    });
}

}  // namespace xem8
