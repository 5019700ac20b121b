// Windows keep their contents when they move: a move (whole, partly under
// a sibling, partly out of the parent, and back), resizes with bit
// gravities, and children moved with their parent or by their win
// gravity.  Each scene draws into the windows, changes them, and lists the
// Expose events and the pixels of the parent row by row; Xem8 and an
// 8-bit Xvfb must give the same lines.
#include "xserver_window_scene.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <sstream>

namespace {

using em8::test::runOnBoth;
using em8::test::Scene;
using Lines = std::vector<std::string>;

constexpr unsigned kParentWidth = 200, kParentHeight = 150;

// A window with a background pixel of its own, selecting Expose.
Window make(Scene &s, const std::string &name, Window parent, int x, int y, unsigned w, unsigned h, unsigned bw,
            unsigned long background) {
    Window win = s.make(name, parent, x, y, w, h, bw, ExposureMask);
    XSetWindowBackground(s.dpy(), win, background);
    XSetWindowBorder(s.dpy(), win, background + 1);
    return win;
}

void fill(Scene &s, Window w, unsigned long pixel, int x, int y, unsigned width, unsigned height) {
    GC gc = XCreateGC(s.dpy(), w, 0, nullptr);
    XSetForeground(s.dpy(), gc, pixel);
    XFillRectangle(s.dpy(), w, gc, x, y, width, height);
    XFreeGC(s.dpy(), gc);
}

// The parent's pixels, one line per row (a hash of the row), after the
// events of the change.
Lines withPixels(Scene &s, Window parent, Lines lines) {
    XImage *img = XGetImage(s.dpy(), parent, 0, 0, kParentWidth, kParentHeight, AllPlanes, ZPixmap);
    if (!img) return lines;
    for (unsigned y = 0; y < kParentHeight; ++y) {
        uint32_t h = 2166136261u;
        for (unsigned x = 0; x < kParentWidth; ++x) h = (h ^ static_cast<uint32_t>(XGetPixel(img, x, y))) * 16777619u;
        lines.push_back("row " + std::to_string(y) + " " + std::to_string(h));
    }
    XDestroyImage(img);
    return lines;
}

// P holds A (with its child B) under a sibling C; A and B have drawings
// that only a copy keeps (no client redraws on Expose here).
struct Stage {
    Window p, a, b, c;
};
Stage stage(Scene &s) {
    Stage st;
    st.p = make(s, "P", s.root(), 10, 10, kParentWidth, kParentHeight, 0, 2);
    st.a = make(s, "A", st.p, 10, 10, 60, 40, 2, 5);
    st.b = make(s, "B", st.a, 5, 5, 20, 15, 1, 7);
    st.c = make(s, "C", st.p, 120, 80, 50, 50, 0, 9);
    XMapSubwindows(s.dpy(), st.a);
    XMapSubwindows(s.dpy(), st.p);
    XMapWindow(s.dpy(), st.p);
    XRaiseWindow(s.dpy(), st.c);
    s.take();
    fill(s, st.a, 11, 30, 20, 25, 15);
    fill(s, st.b, 13, 2, 2, 8, 6);
    s.take();
    return st;
}

void setGravity(Scene &s, Window w, unsigned long mask, int gravity) {
    XSetWindowAttributes attrs{};
    attrs.bit_gravity = gravity;
    attrs.win_gravity = gravity;
    XChangeWindowAttributes(s.dpy(), w, mask, &attrs);
}

TEST(XserverWindowContents, AMovedWindowKeepsWhatItShowedAndExposesOnlyTheRest) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        const Stage st = stage(s);
        Lines out;
        for (auto [x, y] : {std::pair{40, 30}, {100, 70}, {160, 125}, {20, 20}, {-30, 5}, {15, 12}}) {
            XMoveWindow(s.dpy(), st.a, x, y);
            out.push_back("move " + std::to_string(x) + "," + std::to_string(y));
            for (const std::string &l : s.take()) out.push_back(l);
        }
        return withPixels(s, st.p, out);
    });
    ASSERT_FALSE(lines.empty());
    // The first move uncovers nothing of A: no Expose for A or B.
    EXPECT_EQ(lines[0], "move 40,30");
    EXPECT_EQ(lines[1], "c0 Expose P 10,10 64x20 #1");
}

TEST(XserverWindowContents, ResizesKeepTheContentsTheirBitGravitySays) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        const Stage st = stage(s);
        Lines out;
        struct Step {
            int gravity, x, y;
            unsigned w, h;
        };
        for (const Step &step : {Step{NorthWestGravity, 10, 10, 80, 50}, Step{SouthEastGravity, 10, 10, 100, 70},
                                 Step{StaticGravity, 5, 5, 110, 80}, Step{ForgetGravity, 15, 10, 80, 55},
                                 Step{CenterGravity, 15, 10, 100, 75}}) {
            setGravity(s, st.a, CWBitGravity, step.gravity);
            XMoveResizeWindow(s.dpy(), st.a, step.x, step.y, step.w, step.h);
            out.push_back("gravity " + std::to_string(step.gravity));
            for (const std::string &l : s.take()) out.push_back(l);
        }
        return withPixels(s, st.p, out);
    });
    EXPECT_FALSE(lines.empty());
}

TEST(XserverWindowContents, ChildrenMovedByTheirWinGravityKeepTheirContents) {
    const Lines lines = runOnBoth(1, [](Scene &s) {
        const Stage st = stage(s);
        Lines out;
        for (int gravity : {SouthEastGravity, NorthGravity, StaticGravity}) {
            setGravity(s, st.b, CWWinGravity, gravity);
            XWindowAttributes now{};
            XGetWindowAttributes(s.dpy(), st.a, &now);
            XMoveResizeWindow(s.dpy(), st.a, now.x - 4, now.y - 2, static_cast<unsigned>(now.width) + 12,
                              static_cast<unsigned>(now.height) + 8);
            out.push_back("win gravity " + std::to_string(gravity));
            for (const std::string &l : s.take()) out.push_back(l);
        }
        return withPixels(s, st.p, out);
    });
    EXPECT_FALSE(lines.empty());
}

}  // namespace
