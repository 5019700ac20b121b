// The windows that show a colormap, and what each shows of itself.
#include "colormaps.h"
#include "dix/clip_region.h"
#include "server.h"

namespace em8::server {
namespace {

void collect(WindowPtr pWin, XID mid, bool inherited, XID parentMap, std::vector<WindowPtr> &out) {
    const XID own = pWin->optional ? pWin->optional->colormap : parentMap;
    if (own == mid && (inherited || pWin->optional)) out.push_back(pWin);
    // Children are kept top first; tree order from the root is enough here.
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib) collect(child, mid, inherited, own, out);
}

}  // namespace

std::vector<WindowPtr> WindowsWithColormap(ScreenPtr pScreen, XID mid, bool inherited) {
    std::vector<WindowPtr> out;
    if (pScreen && pScreen->root && mid != 0) collect(pScreen->root, mid, inherited, 0, out);
    return out;
}

void WithShownArea(WindowPtr pWin, const std::function<void(RegionPtr)> &use) {
    if (!pWin) return;
    dix::Region shown(pWin->borderClip);
    shown.subtract(pWin->winSize).unite(pWin->clipList);
    use(shown.ptr());
}

}  // namespace em8::server
