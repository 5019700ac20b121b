// Exposure: after a change of the window tree, every InputOutput window
// whose visible area grew is painted there through the screen's hooks
// (border, then background or backing store).  Regions handed to the hooks
// are in screen coordinates and are released after the call.
#pragma once

#include <vector>

#include "dix/clip.h"
#include "dix/content_copy.h"
#include "host/services.h"

namespace em8::server::dix {

// One change of the window tree.  changing(w) for each window the change
// maps, unmaps, restacks, moves, resizes or takes from its parent, then the
// edits, then finish(): the clip lists are recomputed where the change
// reaches, the contents of kept windows are copied, and what became visible
// is painted and reported.  A change made of several steps (a window
// leaving one parent, then joining another) calls step() between them.
class TreeUpdate {
public:
    explicit TreeUpdate(bool steps = false) : clips_(steps) {}
    void changing(WindowPtr pWin) { clips_.changing(pWin); }
    // The window's contents move with it (see content_copy.h).
    void keepContents(WindowPtr pWin, int bitGravity) { kept_.push_back({pWin, bitGravity}); }
    void step() { clips_.recompute(); }
    void finish();

private:
    ClipUpdate clips_;
    std::vector<KeptContents> kept_;
};

// Gives new serial numbers to the windows whose geometry or clipList
// changed and paints what became visible, less what was copied.  A window
// that moved or changed size is painted over all of its visible area that
// holds no copied pixels.
void exposeChanges(const ClipUpdate &clips, const Region &copied);

// Paints region (screen coordinates) of the window's inside with its
// background; nothing for background None.
void paintBackground(WindowPtr pWin, Region &region);

// The window's backing pixmap as a box in screen coordinates.
Region backingArea(WindowPtr pWin);

}  // namespace em8::server::dix
