// Window contents a tree change keeps.  When a window moves, or changes
// size with a bit gravity other than Forget, the server copies what it
// showed, in the 8-bit frame buffer, to where it shows it now and exposes
// only the rest; its children moved with it (or by their gravity) keep
// theirs the same way.  A program that shows the frame buffer elsewhere is
// told what was copied, as a real server's screen copies a window's
// contents itself.
#pragma once

#include <functional>

#include "host/services.h"

namespace em8::server {

// Called after the copy, before the change paints what it exposes: once
// per realized InputOutput window with the part of what it shows (border
// and inside, screen coordinates) that holds kept pixels, copied (or left
// in place, as by a resize with NorthWest gravity).  One handler; an empty
// function turns it off.
using WindowCopyHandler = std::function<void(WindowPtr pWin, RegionPtr copied)>;
void SetWindowCopyHandler(WindowCopyHandler handler);

}  // namespace em8::server
