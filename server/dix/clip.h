// Clip lists of the window tree, in screen coordinates.  A realized
// window's borderClip is its borderSize within what its parent shows of its
// inside, less every mapped InputOutput sibling above it; its clipList is
// the inside part of that, less every mapped InputOutput child.  Unrealized
// windows have empty clip lists; InputOnly windows never clip others.
#pragma once

#include <unordered_map>

#include "dix/clip_region.h"
#include "host/services.h"

namespace em8::server::dix {

// What a window looked like before a tree change.
struct WindowSnapshot {
    int16_t x, y;
    uint16_t width, height;
    Region clipList;
    Region borderPart;  // borderClip less winSize: the visible border
};
using TreeSnapshot = std::unordered_map<WindowPtr, WindowSnapshot>;

TreeSnapshot snapshotTree(WindowPtr root);

// Recomputes positions, winSize, borderSize, realized, viewable, borderClip
// and clipList of the whole tree below and including root.
void recomputeClips(WindowPtr root);

}  // namespace em8::server::dix
