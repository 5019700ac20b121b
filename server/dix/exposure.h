// Exposure: after a change of the window tree, every InputOutput window
// whose visible area grew is painted there through the screen's hooks
// (border, then background or backing store).  Regions handed to the hooks
// are in screen coordinates and are released after the call.
#pragma once

#include <utility>

#include "dix/clip.h"
#include "host/services.h"

namespace em8::server::dix {

// Gives new serial numbers to windows whose geometry or clipList changed
// and paints what became visible.  A window that moved or changed size is
// painted over all of its visible area.
void exposeChanges(WindowPtr root, const TreeSnapshot &before);

// Runs change() on the screen's tree, then recomputes the clip lists and
// exposes what changed.
template <class Change>
void changeTree(ScreenPtr pScreen, Change &&change) {
    WindowPtr root = pScreen->root;
    TreeSnapshot before = snapshotTree(root);
    std::forward<Change>(change)();
    if (!root) return;
    recomputeClips(root);
    exposeChanges(root, before);
}

// Paints region (screen coordinates) of the window's inside with its
// background; nothing for background None.
void paintBackground(WindowPtr pWin, Region &region);

// The window's backing pixmap as a box in screen coordinates.
Region backingArea(WindowPtr pWin);

}  // namespace em8::server::dix
