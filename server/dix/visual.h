// Per-screen visual storage.  pScreen->visuals points into a fixed-capacity
// array, so a VisualPtr stays valid while visuals are added.
#pragma once

#include "host/services.h"

namespace em8::server::dix {

// The six built-in visuals (one per class, in class order); returns the
// PseudoColor one.
VisualPtr installBuiltinVisuals(ScreenPtr pScreen);
void releaseScreenVisuals(ScreenPtr pScreen);

// Number of values a decomposed channel can take: its mask shifted down by
// its offset, plus one, at most `cells`.
int channelValues(uint32_t mask, int offset, int cells);

}  // namespace em8::server::dix
