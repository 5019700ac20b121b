/*
 * Maps each pixel of a screen to the window and colormap it shows, by painting rectangles into two
 * parallel arrays. ownersOf sizes the arrays and starts a Walker at the root; it recurses through
 * the children in stacking order, so the last window painted over a pixel owns it. The tree is
 * read in many separate requests, so it must not change meanwhile.
 */
#include "window_owners.h"

#include <algorithm>

namespace em8::acceptance {
namespace {

struct Box {
    int x0, y0, x1, y1;  // screen coordinates, [x0, x1) x [y0, y1)
    // Boxes that do not meet give an end before the start, which the painting loops treat as
    // empty.
    Box clipped(const Box &o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

class Walker {
public:
    Walker(Display *dpy, ScreenOwners &out) : dpy_(dpy), out_(out) {}

    // Paints window w, whose outer corner is at (x, y) on the screen, within
    // clip; then its children within its interior.
    void paint(Window w, const XWindowAttributes &a, int x, int y, const Box &clip) {
        out_.windows.push_back(w);
        const int bw = a.border_width;
        const Box outer = Box{x, y, x + a.width + 2 * bw, y + a.height + 2 * bw}.clipped(clip);
        for (int py = outer.y0; py < outer.y1; ++py)
            for (int px = outer.x0; px < outer.x1; ++px) {
                const size_t i = static_cast<size_t>(py) * out_.width + px;
                out_.window[i] = w;
                out_.colormap[i] = a.colormap;
            }
        // With x 10, border 2 and width 100, the outer box spans 10 to 114 and the interior 12 to
        // 112.
        const Box inner = Box{x + bw, y + bw, x + bw + a.width, y + bw + a.height}.clipped(clip);
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, w, &root, &parent, &children, &n)) return;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes ca;
            if (!XGetWindowAttributes(dpy_, children[i], &ca)) continue;
            // Skipping a window skips its whole subtree.
            if (ca.map_state != IsViewable || ca.c_class != InputOutput) continue;
            paint(children[i], ca, x + bw + ca.x, y + bw + ca.y, inner);
        }
        if (children) XFree(children);
    }

private:
    Display *dpy_;
    ScreenOwners &out_;
};

}  // namespace

ScreenOwners ownersOf(Display *dpy, int screen) {
    ScreenOwners out;
    out.width = DisplayWidth(dpy, screen);
    out.height = DisplayHeight(dpy, screen);
    const size_t n = static_cast<size_t>(out.width) * out.height;
    out.window.assign(n, None);
    out.colormap.assign(n, None);
    XWindowAttributes root;
    // On failure all pixels stay None.
    if (!XGetWindowAttributes(dpy, RootWindow(dpy, screen), &root)) return out;
    Walker(dpy, out).paint(RootWindow(dpy, screen), root, 0, 0, Box{0, 0, out.width, out.height});
    return out;
}

}  // namespace em8::acceptance
