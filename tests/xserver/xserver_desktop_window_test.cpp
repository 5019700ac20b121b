// Xem8 shown on a desktop: a 24-bit Xvfb plays the user's display, Xem8
// opens its screen's window there, and what a client draws on the 8-bit
// screen reaches that window in its colormap's colours within a frame.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/server_process.h"

namespace {

using em8::test::ServerProcess;

// The desktop's child window whose name is title.
Window findWindow(Display *dpy, Window parent, const std::string &title) {
    Window root, up, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        char *name = nullptr;
        if (XFetchName(dpy, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
        if (!found) found = findWindow(dpy, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

// Fills the 8-bit root with a colour of the default colormap.
void paintRoot(Display *dpy, unsigned short r, unsigned short g, unsigned short b) {
    XColor c{};
    c.red = r, c.green = g, c.blue = b;
    ASSERT_TRUE(XAllocColor(dpy, DefaultColormap(dpy, 0), &c));
    XSetWindowBackground(dpy, DefaultRootWindow(dpy), c.pixel);
    XClearWindow(dpy, DefaultRootWindow(dpy));
    XSync(dpy, False);
}

// Whether every pixel of the host window is rgb, within a few frames.
bool windowShows(Display *desktop, Window w, int width, int height, unsigned long rgb) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XImage *img = XGetImage(desktop, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                AllPlanes, ZPixmap);
        if (!img) continue;
        bool all = true;
        for (int y = 0; y < height && all; ++y)
            for (int x = 0; x < width && all; ++x) all = (XGetPixel(img, x, y) & 0xffffff) == rgb;
        XDestroyImage(img);
        if (all) return true;
    }
    return false;
}

TEST(XserverDesktopWindow, TheScreenAppearsInAHostWindowAndFollowsTheClient) {
    const std::string xvfb = em8::test::xvfbProgram();
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed";
    std::string error;
    auto host = ServerProcess::start(xvfb, {"-screen", "0", "800x600x24", "-nolisten", "tcp"}, error);
    ASSERT_TRUE(host) << error;
    setenv("DISPLAY", host->displayName().c_str(), 1);
    auto xem8 = ServerProcess::start(em8::test::xem8Program(),
                                     {"-screen", "0", "160x120", "-output", "window", "-noreset"}, error);
    unsetenv("DISPLAY");
    ASSERT_TRUE(xem8) << error;

    Display *desktop = XOpenDisplay(host->displayName().c_str());
    ASSERT_NE(desktop, nullptr);
    Window w = 0;
    for (int i = 0; i < 50 && !w; ++i) {
        w = findWindow(desktop, DefaultRootWindow(desktop), "Xem8 screen 0");
        if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(w, 0u) << "no Xem8 window on the desktop";
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(desktop, w, &wa));
    EXPECT_EQ(wa.width, 160);
    EXPECT_EQ(wa.height, 120);

    Display *client = XOpenDisplay(xem8->displayName().c_str());
    ASSERT_NE(client, nullptr);
    paintRoot(client, 0xffff, 0, 0);
    EXPECT_TRUE(windowShows(desktop, w, 160, 120, 0xff0000));
    paintRoot(client, 0x1200, 0x3400, 0x5600);
    EXPECT_TRUE(windowShows(desktop, w, 160, 120, 0x123456));
    XCloseDisplay(client);
    XCloseDisplay(desktop);
}

}  // namespace
