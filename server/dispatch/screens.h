// The screens as the protocol shows them: each screen's default colormap
// with BlackPixel and WhitePixel allocated and installed, and the hook that
// turns the server's exposures into Expose events.
#pragma once

#include "host/services.h"

namespace em8::dispatch {

// Call once all screens are added (and the module wired in).
void prepareScreens();

// The visual of a window: its own, else its nearest ancestor's.
VisualPtr windowVisual(WindowPtr pWin);
// A visual of the screen by id, or null.
VisualPtr findVisual(ScreenPtr pScreen, uint32_t vid);

}  // namespace em8::dispatch
