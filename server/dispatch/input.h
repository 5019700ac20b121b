// What the other request families need of the input side (focus, grabs,
// the pointer) and of the families that keep protocol state outside the
// server's records (atoms, properties, selections, cursors).
#pragma once

#include "host/services.h"

namespace em8::dispatch {

// Registers the freers, reset and client-gone handlers of those families
// and puts the input devices in their start state (the pointer at the
// centre of screen 0).  Called from prepareScreens(), at start and after
// every reset.
void prepareInputFamilies();

// After a request changed the window tree (map, unmap, destroy, reparent,
// configure, circulate): the focus reverts when its window is no longer
// viewable, grabs whose window is no longer viewable end, and the pointer
// crosses into the window now under it.
void inputWindowsChanged();

// Each family's part of prepareInputFamilies().
void preparePropertyFamily();
void prepareSelectionFamily();
void prepareCursorFamily();

// The window the pointer is in (the deepest viewable one under it).
WindowPtr pointerWindow();

}  // namespace em8::dispatch
