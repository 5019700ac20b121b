// Window-tree internals shared by the window, clip, stacking, exposure,
// backing-store and screen-setup code.
#pragma once

#include "host/services.h"

namespace em8::server::dix {

// The screen-sized root: mapped and realized, no border, background pixel
// 0, an optional record with the colormap and visual given.
WindowPtr createRoot(ScreenPtr pScreen, VisualPtr pVisual, XID colormap);

// Frees the window and all its subwindows without painting anything.  The
// window must already be unlinked from its parent, or be the root.
void freeWindowTree(WindowPtr pWin);

inline bool isInputOutput(const WindowRec *pWin) { return pWin->drawable.c_class == InputOutput; }

// Sets the window's screen position, winSize and borderSize from its origin
// and its parent's position (screen coordinates).
void computeGeometry(WindowPtr pWin);

// Stacking links: unlink from the parent's child list, and insert on top
// of or below all siblings.
void unlinkWindow(WindowPtr pWin);
void linkOnTop(WindowPtr pWin, WindowPtr parent);
void linkAtBottom(WindowPtr pWin, WindowPtr parent);
// Directly above below (null: at the bottom).
void linkAbove(WindowPtr pWin, WindowPtr parent, WindowPtr below);

// The parent has InputOnly children (mapped or not): kept by the links.
bool hasInputOnlyChildren(WindowPtr parent);

}  // namespace em8::server::dix
