// Colormap internals shared by screen setup and reset.
#pragma once

#include "host/services.h"

namespace em8::server::dix {

// Frees every colormap created on the screen (hooks are called as for
// FreeColormap) and forgets the installed one.
void freeScreenColormaps(ScreenPtr pScreen);

}  // namespace em8::server::dix
