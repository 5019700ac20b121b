// The cursor the pointer shows, as the protocol chooses it: an active
// pointer grab's cursor; else the cursor attribute of the window under the
// pointer or of its closest ancestor that has one; the root's default
// cursor when none has.
#pragma once

#include <cstdint>

#include "dispatch/cursors.h"

namespace em8::dispatch {

// The id of that cursor; 0 for the root's default.
uint32_t shownCursorId();
// The image of a cursor id; the default's for 0 (the X of the cursor font,
// black on white; empty when the server has no cursor font).
const CursorImage &cursorImageOf(uint32_t id);

}  // namespace em8::dispatch
