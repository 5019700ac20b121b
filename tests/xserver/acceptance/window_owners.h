// Which window every pixel of a screen shows, as any client can tell: the
// window tree (XQueryTree, bottom to top), each viewable InputOutput
// window's outer rectangle (border included) clipped by its ancestors'
// interiors, later siblings over earlier ones.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace em8::acceptance {

struct ScreenOwners {
    int width = 0, height = 0;
    std::vector<Window> window;      // the window each pixel belongs to
    std::vector<Colormap> colormap;  // that window's colormap (None: no colours defined)
    std::vector<Window> windows;     // every window met, root first
};

ScreenOwners ownersOf(Display *dpy, int screen);

}  // namespace em8::acceptance
