// GC plumbing that the renderer calls directly (not through the journaled
// entry points).
#pragma once

#include "host/services.h"

namespace em8::mi {

// Recomputes the GC's composite clip (screen coordinates for windows,
// pixmap coordinates for pixmaps) into the renderer private.
void computeCompositeClip(GCPtr pGC, DrawablePtr pDraw);

// Releases the GC's client clip and sets its type to CT_NONE.
void destroyClientClip(GCPtr pGC);

}  // namespace em8::mi
