// What the colormap request files share: the handlers of the colour
// requests (colour_requests.cpp) for the family's table, and the
// installation and notification steps (colormap_requests.cpp).
#pragma once

#include "dispatch/client.h"
#include "dispatch/request.h"
#include "host/services.h"

namespace em8::dispatch {

void allocColor(Client &c, const Request &r);
void allocNamedColor(Client &c, const Request &r);
void allocColorCells(Client &c, const Request &r);
void allocColorPlanes(Client &c, const Request &r);
void freeColors(Client &c, const Request &r);
void storeColors(Client &c, const Request &r);
void storeNamedColor(Client &c, const Request &r);
void queryColors(Client &c, const Request &r);
void lookupColor(Client &c, const Request &r);

// Registers how colormaps and cells are freed and fills each default map's
// palette; called once the screens are prepared (black and white taken).
void prepareColormaps();

// The screen's default colormap.
ColormapPtr defaultColormap(ScreenPtr pScreen);

}  // namespace em8::dispatch
