// GC operations the protocol's graphics requests need beyond server.h's:
// GCs for every depth a screen offers, and copying components between GCs.
#pragma once

#include <cstdint>

#include "host/services.h"

namespace em8::server {

struct GCValues;  // server.h

// As CreateGC, for a drawable of any depth of its screen.  The screen's
// CreateGC hook serves the screen's own depth (the module takes no other);
// GCs of other depths (depth-1 bitmaps) are set up by the plain renderer.
GCPtr CreateGCForDepth(DrawablePtr pDraw, uint32_t mask, const GCValues &values);

// Copies the components in mask (GC* bits) from src to dst through dst's
// funcs->CopyGC: tiles and stipples are shared (one more reference), the
// clip and the dashes copied.  False, copying nothing, unless the GCs have
// the same screen and depth.
bool CopyGC(GCPtr src, uint32_t mask, GCPtr dst);

}  // namespace em8::server
