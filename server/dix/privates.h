// Server-internal side of GC private areas: indexes are handed out per
// server generation, and each screen records how many bytes every GC later
// created on it gets at each index.
#pragma once

#include <span>

#include "host/services.h"

namespace em8::server {

// The next index of this generation, without journalling.
int newGCPrivateIndex();
// Indexes handed out so far in this generation (every GC's devPrivates
// array has this many slots).
int gcPrivateIndexCount();
// Bytes reserved on a screen, indexed by private index (shorter than the
// count when the last indexes have nothing reserved there).
std::span<const unsigned> gcPrivateSizes(const ScreenRec *pScreen);
bool reserveGCPrivate(const ScreenRec *pScreen, int index, unsigned amount);
// New generation: indexes restart at 0 and every reservation is dropped.
void resetGCPrivates();

}  // namespace em8::server
