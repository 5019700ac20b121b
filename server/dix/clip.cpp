// Whole-tree clip computation, top-down from the root.
#include "dix/clip.h"

#include "dix/window.h"

namespace em8::server::dix {
namespace {

void snapshotInto(TreeSnapshot &snap, WindowPtr pWin) {
    Region border(pWin->borderClip);
    border.subtract(pWin->winSize);
    snap.emplace(pWin, WindowSnapshot{pWin->drawable.x, pWin->drawable.y, pWin->drawable.width,
                                      pWin->drawable.height, Region(pWin->clipList), std::move(border)});
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib) snapshotInto(snap, child);
}

void clearClips(WindowPtr pWin) {
    pWin->realized = pWin->viewable = 0;
    setRecordRegion(pWin->borderClip, Region());
    setRecordRegion(pWin->clipList, Region());
}

// available: what the parent shows of its inside (screen coordinates);
// covered: the borderSize of every mapped InputOutput sibling above.
void computeWindow(WindowPtr pWin, const Region &available, const Region &covered, bool parentRealized) {
    computeGeometry(pWin);
    const bool realized = parentRealized && pWin->mapped;
    if (!realized) {
        clearClips(pWin);
    } else {
        pWin->realized = pWin->viewable = 1;
        Region borderClip(pWin->borderSize);
        borderClip.intersect(available).subtract(covered);
        setRecordRegion(pWin->borderClip, borderClip);
    }

    Region inside(pWin->winSize);
    inside.intersect(pWin->borderClip);
    Region childrenAbove;
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib) {
        computeWindow(child, inside, childrenAbove, realized);
        if (child->mapped && isInputOutput(child)) childrenAbove.unite(child->borderSize);
    }
    if (realized) setRecordRegion(pWin->clipList, Region(inside).subtract(childrenAbove));
}

}  // namespace

TreeSnapshot snapshotTree(WindowPtr root) {
    TreeSnapshot snap;
    if (root) snapshotInto(snap, root);
    return snap;
}

void recomputeClips(WindowPtr root) {
    ScreenPtr pScreen = root->drawable.pScreen;
    Region screen(makeBox(0, 0, pScreen->width, pScreen->height));
    computeWindow(root, screen, Region(), true);
}

}  // namespace em8::server::dix
