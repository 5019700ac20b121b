// Changes of the window tree: mapping, unmapping, restacking, moving and
// resizing.  Each recomputes the clip lists it reaches and paints what it
// uncovers; a moved window keeps what it showed.
#include <cstdint>

#include "dix/exposure.h"
#include "dix/window.h"
#include "server.h"

namespace em8::server {
namespace {

bool fits16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

constexpr int kForgetGravity = 0;

}  // namespace

void MapWindow(WindowPtr pWin) {
    if (!pWin || pWin->mapped) return;
    dix::TreeUpdate update;
    update.changing(pWin);
    pWin->mapped = 1;
    update.finish();
}

void UnmapWindow(WindowPtr pWin) {
    if (!pWin || !pWin->mapped || !pWin->parent) return;
    dix::TreeUpdate update;
    update.changing(pWin);
    pWin->mapped = 0;
    update.finish();
}

void RaiseWindow(WindowPtr pWin) {
    if (!pWin || !pWin->parent || !pWin->prevSib) return;
    dix::TreeUpdate update;
    update.changing(pWin);
    WindowPtr parent = pWin->parent;
    dix::unlinkWindow(pWin);
    dix::linkOnTop(pWin, parent);
    update.finish();
}

void LowerWindow(WindowPtr pWin) {
    if (!pWin || !pWin->parent || !pWin->nextSib) return;
    dix::TreeUpdate update;
    update.changing(pWin);
    WindowPtr parent = pWin->parent;
    dix::unlinkWindow(pWin);
    dix::linkAtBottom(pWin, parent);
    update.finish();
}

// x, y: the outer corner relative to the parent's inside, as at creation.
// The window keeps its contents.
void MoveWindow(WindowPtr pWin, int x, int y) {
    if (!pWin || !pWin->parent) return;
    const long ox = long{x} + pWin->borderWidth, oy = long{y} + pWin->borderWidth;
    if (!fits16(x) || !fits16(y) || !fits16(ox) || !fits16(oy)) return;
    if (ox == pWin->origin.x && oy == pWin->origin.y) return;
    dix::TreeUpdate update;
    update.changing(pWin);
    update.keepContents(pWin, kForgetGravity);
    pWin->origin = DDXPointRec{static_cast<int16_t>(ox), static_cast<int16_t>(oy)};
    update.finish();
}

// Bit gravity Forget: the inside is painted afresh; the children stay.
void ResizeWindow(WindowPtr pWin, int width, int height) {
    if (!pWin || !pWin->parent) return;
    if (width < 1 || height < 1 || width > UINT16_MAX || height > UINT16_MAX) return;
    if (width == pWin->drawable.width && height == pWin->drawable.height) return;
    dix::TreeUpdate update;
    update.changing(pWin);
    update.keepContents(pWin, kForgetGravity);
    pWin->drawable.width = static_cast<uint16_t>(width);
    pWin->drawable.height = static_cast<uint16_t>(height);
    update.finish();
}

}  // namespace em8::server
