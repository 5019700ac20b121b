// Showing colormap changes on the target.  The target holds each pixel
// translated through its window's colormap when it was drawn; when the
// colormap's cells change, or a window's colormap does, what the windows
// show is translated again, so colormap animation looks as on an 8-bit
// display, and windows with different colormaps are all right at once.
#pragma once

#include "host/services.h"

namespace em8::dispatch {

// Translates again what a viewable window shows (inside and border) and
// what its descendants that take their colormap from it show.  For a
// window whose colormap attribute changed.
void showWindowColormap(WindowPtr pWin);
// Translates again every viewable window that uses the colormap, after
// stores into its cells.
void showColormap(ColormapPtr pmap);

}  // namespace em8::dispatch
