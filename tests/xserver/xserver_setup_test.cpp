// The connection set-up as Xlib sees it: the screens, depths and visuals a
// client is offered, and who may connect.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <set>

#include "support/server_process.h"

namespace {

using em8::test::ServerProcess;

// Runs a server per test with a chosen command line and inspects, through an ordinary Xlib
// connection, what a client is offered. startXem8 reports a failed start with its error text but
// still returns the empty pointer, so each caller has to stop with ASSERT_TRUE before it asks for
// a display name or number. One test walks both screens and the pixmap formats, the other tries to
// connect over TCP with and without the option.
std::unique_ptr<ServerProcess> startXem8(const std::vector<std::string> &args) {
    std::string error;
    auto server = ServerProcess::start(em8::test::xem8Program(), args, error);
    EXPECT_TRUE(server) << error;
    return server;
}

TEST(XserverSetup, ScreensOfferEveryVisualClassWithPseudoColorAsDefault) {
    auto server = startXem8({"-screen", "0", "320x200", "-screen", "1", "64x48"});
    ASSERT_TRUE(server);
    Display *dpy = XOpenDisplay(server->displayName().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_EQ(ScreenCount(dpy), 2);
    EXPECT_EQ(DisplayWidth(dpy, 0), 320);
    EXPECT_EQ(DisplayHeight(dpy, 1), 48);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(DefaultDepth(dpy, s), 8);
        Visual *v = DefaultVisual(dpy, s);
        EXPECT_EQ(v->c_class, PseudoColor);
        EXPECT_EQ(v->map_entries, 256);
        XVisualInfo templ{};
        templ.screen = s;
        int n = 0;
        XVisualInfo *infos = XGetVisualInfo(dpy, VisualScreenMask, &templ, &n);
        // Several visuals can share a class, so a set folds the duplicates; comparing whole sets
        // fails on a missing class and on an extra one alike.
        std::set<int> classes;
        for (int i = 0; i < n; ++i) classes.insert(infos[i].c_class);
        XFree(infos);
        EXPECT_EQ(classes, (std::set<int>{StaticGray, GrayScale, StaticColor, PseudoColor, TrueColor,
                                           DirectColor}));
        EXPECT_EQ(BlackPixel(dpy, s), 0u);
        EXPECT_EQ(WhitePixel(dpy, s), 1u);
    }
    int nformats = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(dpy, &nformats);
    std::set<int> depths;
    for (int i = 0; i < nformats; ++i) depths.insert(formats[i].depth);
    XFree(formats);
    EXPECT_EQ(depths, (std::set<int>{1, 8}));
    EXPECT_EQ(BitmapBitOrder(dpy), LSBFirst);
    EXPECT_EQ(BitmapPad(dpy), 32);
    XCloseDisplay(dpy);
}

TEST(XserverSetup, TcpOnlyWhenAsked) {
    auto server = startXem8({});
    ASSERT_TRUE(server);
    // A host name before the colon makes Xlib connect over TCP; with nothing there it would use
    // the local socket and prove nothing.
    const std::string tcp = "localhost:" + std::to_string(server->display());
    EXPECT_EQ(XOpenDisplay(tcp.c_str()), nullptr);
    auto withTcp = startXem8({"-listen", "tcp"});
    ASSERT_TRUE(withTcp);
    Display *dpy = XOpenDisplay(("localhost:" + std::to_string(withTcp->display())).c_str());
    EXPECT_NE(dpy, nullptr);
    if (dpy) XCloseDisplay(dpy);
}

}  // namespace
