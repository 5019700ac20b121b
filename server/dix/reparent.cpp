// Reparenting: a window and its subtree move under another parent of the
// same screen, on top of the new siblings, as one tree change.
#include <cstdint>

#include "dix/exposure.h"
#include "dix/serial.h"
#include "dix/window.h"
#include "server.h"

namespace em8::server {
namespace {

bool fits16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

bool isInferiorOrSelf(WindowPtr candidate, WindowPtr pWin) {
    for (WindowPtr w = candidate; w; w = w->parent)
        if (w == pWin) return true;
    return false;
}

// Windows without their own optional record take the colormap and visual
// of their new ancestors: whatever caches them by serial number must not
// take them for what they were.
void renewSubtreeSerials(WindowPtr pWin) {
    pWin->drawable.serialNumber = NextSerialNumber();
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib) renewSubtreeSerials(child);
}

}  // namespace

bool ReparentWindow(WindowPtr pWin, WindowPtr newParent, int x, int y) {
    if (!pWin || !newParent || !pWin->parent) return false;
    if (newParent->drawable.pScreen != pWin->drawable.pScreen || isInferiorOrSelf(newParent, pWin)) return false;
    const long bw = pWin->borderWidth;
    if (!fits16(x) || !fits16(y) || !fits16(x + bw) || !fits16(y + bw)) return false;
    // Out of the old parent's stack, then onto the new one's: each step
    // recomputes the clip lists under one parent.
    dix::TreeUpdate update(/*steps=*/true);
    update.changing(pWin);
    dix::unlinkWindow(pWin);
    update.step();
    update.changing(pWin);
    dix::linkOnTop(pWin, newParent);
    pWin->origin = DDXPointRec{static_cast<int16_t>(x + bw), static_cast<int16_t>(y + bw)};
    update.finish();
    renewSubtreeSerials(pWin);
    return true;
}

}  // namespace em8::server
