/*
 * Puts a small window with a child on a server, remembers how it looks from the root, and later
 * checks that it still looks the same. The constructor takes the reference picture once;
 * expectIntact() takes a fresh one and compares the two. The fixture starts the server first,
 * connects the survivor to it, and repeats the check in TearDown().
 */
#include <gtest/gtest.h>

#include "support/survivor.h"

#include <X11/Xutil.h>

#include <chrono>
#include <set>
#include <thread>

namespace em8::test {

Survivor::Survivor(const std::string &display) : dpy_(XOpenDisplay(display.c_str())) {
    if (!dpy_) return;
    const int s = DefaultScreen(dpy_);
    window_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, s), 20, 10, 120, 90, 3, BlackPixel(dpy_, s),
                                  WhitePixel(dpy_, s));
    const Window child = XCreateSimpleWindow(dpy_, window_, 30, 20, 40, 30, 1, WhitePixel(dpy_, s),
                                             BlackPixel(dpy_, s));
    XMapWindow(dpy_, child);
    XMapWindow(dpy_, window_);
    XSync(dpy_, False);
    pixels_ = pixels();
}

Survivor::~Survivor() {
    if (dpy_) XCloseDisplay(dpy_);
}

std::vector<unsigned long> Survivor::pixels() const {
    std::vector<unsigned long> out;
    // The rectangle is the window with its border: 120 + 2 * 3 = 126 wide and 90 + 2 * 3 = 96
    // high. It has to follow the constructor's numbers and stay inside the root, or XGetImage
    // fails with BadMatch.
    XImage *image = XGetImage(dpy_, DefaultRootWindow(dpy_), 20, 10, 126, 96, AllPlanes, ZPixmap);
    if (!image) return out;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) out.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return out;
}

bool Survivor::patterned() const { return std::set<unsigned long>(pixels_.begin(), pixels_.end()).size() >= 2; }

void Survivor::expectIntact() const {
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(dpy_, window_, &a));
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(a.width, 120);
    EXPECT_EQ(pixels(), pixels_);
}

int Survivor::children() const {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &kids, &n);
    if (kids) XFree(kids);
    return static_cast<int>(n);
}

// Polls every 20 ms, so the default of 5000 allows up to 250 sleeps. On a timeout the last count
// is returned for the caller to compare.
int Survivor::childrenSettlingAt(int expected, int ms) const {
    int n = children();
    for (int waited = 0; n != expected && waited < ms; waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        n = children();
    }
    return n;
}

void ServerWithSurvivor::SetUp() {
    std::string error;
    server_ = ServerProcess::start(xem8Program(), {"-screen", "0", "200x150"}, error);
    ASSERT_TRUE(server_) << error;
    survivor_ = std::make_unique<Survivor>(server_->displayName());
    ASSERT_TRUE(survivor_->connected());
    ASSERT_TRUE(survivor_->patterned());
}

// GoogleTest calls this even when an assertion in SetUp() failed, so there may be no server.
void ServerWithSurvivor::TearDown() {
    if (!server_) return;
    EXPECT_TRUE(server_->alive()) << "the server died";
    if (survivor_) survivor_->expectIntact();
}

}  // namespace em8::test
