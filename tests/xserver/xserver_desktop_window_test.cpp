// Xem8 shown on a desktop: a 24-bit Xvfb plays the user's display, Xem8
// opens its screen's window there, and what a client draws on the 8-bit
// screen reaches that window in its colormap's colours within a frame;
// xdotool on the desktop moving, clicking and typing into that window
// reaches the 8-bit screen's client at the screen's coordinates, and the
// desktop's cursor is the one the client defined, in its colours.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// The 8-bit screen as the client reads it back: each pixel's colormap
// colour, 8 bits a channel, as 0xRRGGBB.
std::vector<unsigned long> screenColours(Display *client, int width, int height) {
    XImage *img = XGetImage(client, DefaultRootWindow(client), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<XColor> cells(256);
    for (unsigned long p = 0; p < cells.size(); ++p) cells[p].pixel = p;
    XQueryColors(client, DefaultColormap(client, 0), cells.data(), static_cast<int>(cells.size()));
    std::vector<unsigned long> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const XColor &c = cells[XGetPixel(img, x, y) & 0xff];
            rgb.push_back(static_cast<unsigned long>(c.red >> 8) << 16 | static_cast<unsigned long>(c.green >> 8) << 8 |
                          c.blue >> 8);
        }
    XDestroyImage(img);
    return rgb;
}

// Whether the host window shows those colours pixel for pixel, within a
// few frames.
bool windowShowsScreen(Display *desktop, Window w, const std::vector<unsigned long> &rgb, int width, int height) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XImage *img = XGetImage(desktop, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                AllPlanes, ZPixmap);
        if (!img) continue;
        bool all = true;
        for (int y = 0; y < height && all; ++y)
            for (int x = 0; x < width && all; ++x)
                all = (XGetPixel(img, x, y) & 0xffffff) == rgb[static_cast<size_t>(y * width + x)];
        XDestroyImage(img);
        if (all) return true;
    }
    return false;
}

// Rectangles in colours of the default colormap over the root.
void paintPattern(Display *dpy) {
    const unsigned short colours[][3] = {{0xffff, 0xffff, 0}, {0, 0x8000, 0xffff}, {0x4000, 0xc000, 0x2000}};
    GC gc = XCreateGC(dpy, DefaultRootWindow(dpy), 0, nullptr);
    int i = 0;
    for (const auto &rgb : colours) {
        XColor c{};
        c.red = rgb[0], c.green = rgb[1], c.blue = rgb[2];
        ASSERT_TRUE(XAllocColor(dpy, DefaultColormap(dpy, 0), &c));
        XSetForeground(dpy, gc, c.pixel);
        XFillRectangle(dpy, DefaultRootWindow(dpy), gc, 10 + 37 * i, 7 + 23 * i, 50, 40);
        XDrawLine(dpy, DefaultRootWindow(dpy), gc, 0, 119 - i, 159, 3 * i);
        ++i;
    }
    XFreeGC(dpy, gc);
    XSync(dpy, False);
}

// A 24-bit Xvfb as the desktop with Xem8's window on it.
struct Desktop {
    std::unique_ptr<ServerProcess> host, xem8;
    Display *desktop = nullptr;
    Window window = 0;
    ~Desktop() {
        if (desktop) XCloseDisplay(desktop);
    }
};

std::unique_ptr<Desktop> openDesktop(const std::vector<std::string> &xem8Args, std::string &error) {
    auto d = std::make_unique<Desktop>();
    d->host = ServerProcess::start(em8::test::xvfbProgram(), {"-screen", "0", "800x600x24", "-nolisten", "tcp"}, error);
    if (!d->host) return nullptr;
    setenv("DISPLAY", d->host->displayName().c_str(), 1);
    std::vector<std::string> args = {"-output", "window", "-noreset"};
    args.insert(args.end(), xem8Args.begin(), xem8Args.end());
    // Under LeakSanitizer: SDL's D-Bus buffer is not Xem8's to free.
    setenv("LSAN_OPTIONS", "suppressions=" EM8_SOURCE_DIR "/tests/xserver/desktop_window.supp", 1);
    d->xem8 = ServerProcess::start(em8::test::xem8Program(), args, error);
    unsetenv("LSAN_OPTIONS");
    unsetenv("DISPLAY");
    if (!d->xem8) return nullptr;
    d->desktop = XOpenDisplay(d->host->displayName().c_str());
    if (!d->desktop) {
        error = "cannot open the desktop";
        return nullptr;
    }
    for (int i = 0; i < 50 && !d->window; ++i) {
        d->window = findWindow(d->desktop, DefaultRootWindow(d->desktop), "Xem8 screen 0");
        if (!d->window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!d->window) error = "no Xem8 window on the desktop";
    return d->window ? std::move(d) : nullptr;
}

TEST(XserverDesktopWindow, TheScreenAppearsInAHostWindowAndFollowsTheClient) {
    if (em8::test::xvfbProgram().empty()) GTEST_SKIP() << "Xvfb is not installed";
    std::string error;
    auto d = openDesktop({"-screen", "0", "160x120"}, error);
    ASSERT_TRUE(d) << error;
    Display *desktop = d->desktop;
    const Window w = d->window;
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(desktop, w, &wa));
    EXPECT_EQ(wa.width, 160);
    EXPECT_EQ(wa.height, 120);

    Display *client = XOpenDisplay(d->xem8->displayName().c_str());
    ASSERT_NE(client, nullptr);
    paintRoot(client, 0xffff, 0, 0);
    EXPECT_TRUE(windowShowsScreen(desktop, w, std::vector<unsigned long>(160 * 120, 0xff0000), 160, 120));
    paintRoot(client, 0x1200, 0x3400, 0x5600);
    EXPECT_TRUE(windowShowsScreen(desktop, w, std::vector<unsigned long>(160 * 120, 0x123456), 160, 120));
    paintPattern(client);
    EXPECT_TRUE(windowShowsScreen(desktop, w, screenColours(client, 160, 120), 160, 120));
    XCloseDisplay(client);
}

// What the 8-bit screen's client received, one line per device event.
std::string deviceEvents(Display *d, Window w) {
    std::ostringstream out;
    for (int quiet = 0; quiet < 10;) {
        XSync(d, False);
        if (!XPending(d)) {
            ++quiet;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        quiet = 0;
        XEvent e;
        XNextEvent(d, &e);
        const XKeyEvent &k = e.xkey;  // the device events share this layout
        if (e.type < KeyPress || e.type > MotionNotify || k.window != w) continue;
        static const char *const names[] = {"KeyPress", "KeyRelease", "ButtonPress", "ButtonRelease", "Motion"};
        out << names[e.type - KeyPress] << " " << k.x << "," << k.y << " state=" << k.state;
        if (e.type != MotionNotify) out << " detail=" << k.keycode;
        out << "\n";
    }
    return out.str();
}

// The desktop's cursor colours (opaque ARGB), once its image is w x h.
std::set<unsigned long> desktopCursorColours(Display *desktop, int w, int h) {
    for (int attempt = 0; attempt < 25; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        XFixesCursorImage *img = XFixesGetCursorImage(desktop);
        if (!img) continue;
        std::set<unsigned long> colours;
        if (img->width == w && img->height == h)
            for (int i = 0; i < img->width * img->height; ++i)
                if (img->pixels[i] >> 24) colours.insert(img->pixels[i] & 0xffffffff);
        XFree(img);
        if (!colours.empty()) return colours;
    }
    return {};
}

TEST(XserverDesktopWindow, XdotoolOnTheDesktopDrivesTheScreensClientAtScale2) {
    if (em8::test::xvfbProgram().empty()) GTEST_SKIP() << "Xvfb is not installed";
    if (em8::test::runClient(":0", "command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    std::string error;
    auto d = openDesktop({"-screen", "0", "160x120", "-scale", "2"}, error);
    ASSERT_TRUE(d) << error;
    int hostX = 0, hostY = 0;
    Window child;
    XTranslateCoordinates(d->desktop, d->window, DefaultRootWindow(d->desktop), 0, 0, &hostX, &hostY, &child);

    Display *client = XOpenDisplay(d->xem8->displayName().c_str());
    ASSERT_NE(client, nullptr);
    Window w = XCreateSimpleWindow(client, DefaultRootWindow(client), 20, 30, 100, 60, 0, 0, 0);
    XSelectInput(client, w, ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | PointerMotionMask);
    Cursor hand = XCreateFontCursor(client, XC_hand2);
    XColor red{}, blue{};
    red.red = 0xffff;
    blue.blue = 0xffff;
    XRecolorCursor(client, hand, &red, &blue);
    XDefineCursor(client, w, hand);
    XMapWindow(client, w);
    XSync(client, False);

    // Screen pixel (25,35) is window pixels (50,70)-(51,71); xdotool types
    // into the window under the desktop's pointer (no window manager).
    const std::string at = std::to_string(hostX + 51) + " " + std::to_string(hostY + 71);
    const std::string host = d->host->displayName();
    ASSERT_EQ(em8::test::runClient(host, "xdotool mousemove " + at + " click 1 click 4 key shift+a"), 0);
    EXPECT_EQ(deviceEvents(client, w),
              "Motion 5,5 state=0\n"
              "ButtonPress 5,5 state=0 detail=1\n"
              "ButtonRelease 5,5 state=256 detail=1\n"
              "ButtonPress 5,5 state=0 detail=4\n"
              "ButtonRelease 5,5 state=2048 detail=4\n"
              "KeyPress 5,5 state=0 detail=50\n"
              "KeyPress 5,5 state=1 detail=38\n"
              "KeyRelease 5,5 state=1 detail=50\n"  // xdotool lets go of the modifier first
              "KeyRelease 5,5 state=0 detail=38\n");

    // The hand at twice its size in the colours it was given; the root's
    // default cursor in black and white outside the window.
    XFixesCursorImage *img = XFixesGetCursorImage(d->desktop);
    ASSERT_NE(img, nullptr);
    const int cw = img->width, ch = img->height;
    XFree(img);
    EXPECT_EQ(cw % 2, 0);
    EXPECT_EQ(desktopCursorColours(d->desktop, cw, ch), (std::set<unsigned long>{0xffff0000, 0xff0000ff}));
    ASSERT_EQ(em8::test::runClient(host, "xdotool mousemove " + std::to_string(hostX + 2) + " " +
                                             std::to_string(hostY + 2)), 0);
    std::set<unsigned long> rootColours;
    for (int attempt = 0; attempt < 25 && rootColours.empty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (XFixesCursorImage *i = XFixesGetCursorImage(d->desktop)) {
            for (int p = 0; p < i->width * i->height; ++p)
                if (i->pixels[p] >> 24) rootColours.insert(i->pixels[p] & 0xffffffff);
            XFree(i);
            if (rootColours.count(0xffff0000)) rootColours.clear();  // still the hand
        }
    }
    EXPECT_EQ(rootColours, (std::set<unsigned long>{0xff000000, 0xffffffff}));
    XCloseDisplay(client);
}

}  // namespace
