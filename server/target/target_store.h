// Server-internal side of the 24-bit target: made with each screen and
// freed with it.
#pragma once

#include "host/services.h"

namespace em8::server {

// The target pixmap (32 bits per pixel, the screen's size) and its GC.
bool createTarget(ScreenPtr pScreen);
void destroyTarget(ScreenPtr pScreen);

}  // namespace em8::server
