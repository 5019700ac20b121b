// Windows a tree change reached: those whose geometry or clip lists it
// recomputed.  Anything derived from the clip lists (visibility, say) need
// only look at these after a change, not at the whole tree.
#pragma once

#include <functional>

#include "host/services.h"

namespace em8::server {

// Called once per reached window, in the order the change reached them (a
// window before its children, siblings from the top, within each step of
// the change), after the clip lists are complete and before anything is
// painted.  One handler; an empty function turns it off.
using ClipChangeHandler = std::function<void(WindowPtr pWin)>;
void SetClipChangeHandler(ClipChangeHandler handler);

}  // namespace em8::server
