// Colormap changes on the 24-bit target: windows with private colormaps
// whose cells are stored into after they were drawn show the new colours,
// each window through its own map at the same time.  The expected target
// is made independently of the module: the 8-bit screen read with
// GetImage, each pixel looked up (QueryColors) in the colormap of the
// window it lies in.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/server_process.h"

namespace {

using em8::test::ServerProcess;

constexpr int kWidth = 160, kHeight = 120;

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// The shot the server writes on SIGUSR1 (it appears whole, by rename).
bool takeShot(ServerProcess &server, const std::string &path, Shot &shot) {
    std::filesystem::remove(path);
    server.signal(SIGUSR1);
    for (int i = 0; i < 200 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr) != 0;
}

// Every cell of a colormap as the target shows it: the high byte of each
// component.
std::array<std::array<uint8_t, 3>, 256> cellsOf(Display *dpy, Colormap cmap) {
    std::vector<XColor> colours(256);
    for (unsigned long p = 0; p < 256; ++p) colours[p].pixel = p;
    XQueryColors(dpy, cmap, colours.data(), 256);
    std::array<std::array<uint8_t, 3>, 256> out{};
    for (size_t p = 0; p < 256; ++p)
        out[p] = {static_cast<uint8_t>(colours[p].red >> 8), static_cast<uint8_t>(colours[p].green >> 8),
                  static_cast<uint8_t>(colours[p].blue >> 8)};
    return out;
}

struct ColormapWindow {
    Window window;
    Colormap colormap;
    XRectangle outer;  // border included, root coordinates
    unsigned long background, border;
};

TEST(ColormapTarget, StoresShowInEveryWindowThroughItsOwnColormap) {
    const std::string shotPath = testing::TempDir() + "colormap_target_" + std::to_string(::getpid()) + ".png";
    std::string error;
    auto server = ServerProcess::start(em8::test::xem8Program(),
                                       {"-screen", "0", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                        "-shot", shotPath},
                                       error);
    ASSERT_TRUE(server) << error;
    Display *dpy = XOpenDisplay(server->displayName().c_str());
    ASSERT_NE(dpy, nullptr);
    Visual *visual = DefaultVisual(dpy, 0);

    // Two overlapping windows, each with a private map of four writable
    // cells: background in cell 1, border in cell 2.
    std::vector<ColormapWindow> windows;
    const XRectangle places[] = {{10, 10, 80, 60}, {50, 40, 90, 70}};
    for (const XRectangle &place : places) {
        Colormap cmap = XCreateColormap(dpy, DefaultRootWindow(dpy), visual, AllocNone);
        unsigned long pixels[4], masks[1];
        ASSERT_TRUE(XAllocColorCells(dpy, cmap, False, masks, 0, pixels, 4));
        XColor start[4];
        for (int i = 0; i < 4; ++i) start[i] = XColor{pixels[i], 0x1000, 0x2000, 0x3000, DoRed | DoGreen | DoBlue, 0};
        XStoreColors(dpy, cmap, start, 4);
        XSetWindowAttributes a{};
        a.colormap = cmap;
        a.background_pixel = pixels[1];
        a.border_pixel = pixels[2];
        const int border = 3;
        Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), place.x, place.y, place.width - 2 * border,
                                 place.height - 2 * border, border, 8, InputOutput, visual,
                                 CWColormap | CWBackPixel | CWBorderPixel, &a);
        XMapWindow(dpy, w);
        windows.push_back({w, cmap, place, pixels[1], pixels[2]});
    }

    // Animate: new colours in both maps after the windows were painted.
    const unsigned short colours[2][2][3] = {{{0xff00, 0x8000, 0x0000}, {0x0000, 0x4000, 0xc000}},
                                             {{0x2000, 0xe000, 0x6000}, {0xa000, 0x0000, 0xa000}}};
    for (size_t i = 0; i < windows.size(); ++i) {
        XColor items[2];
        for (int k = 0; k < 2; ++k)
            items[k] = XColor{k == 0 ? windows[i].background : windows[i].border, colours[i][k][0], colours[i][k][1],
                              colours[i][k][2], DoRed | DoGreen | DoBlue, 0};
        XStoreColors(dpy, windows[i].colormap, items, 2);
    }
    XImage *screen = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, kWidth, kHeight, ~0ul, ZPixmap);
    ASSERT_NE(screen, nullptr);
    const auto defaultCells = cellsOf(dpy, DefaultColormap(dpy, 0));
    std::vector<std::array<std::array<uint8_t, 3>, 256>> windowCells;
    for (const ColormapWindow &w : windows) windowCells.push_back(cellsOf(dpy, w.colormap));

    Shot shot;
    ASSERT_TRUE(takeShot(*server, shotPath, shot));
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);
    int wrong = 0, inWindows = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The topmost window at the point (the later one is on top).
            const std::array<std::array<uint8_t, 3>, 256> *cells = &defaultCells;
            for (size_t i = 0; i < windows.size(); ++i) {
                const XRectangle &r = windows[i].outer;
                if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) cells = &windowCells[i];
            }
            inWindows += cells != &defaultCells;
            const auto &want = (*cells)[XGetPixel(screen, x, y) & 0xff];
            const uint8_t *got = &shot.rgb[3 * (static_cast<size_t>(y) * kWidth + x)];
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
                if (wrong++ < 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": target " << int(got[0]) << "," << int(got[1]) << ","
                                  << int(got[2]) << ", colormap says " << int(want[0]) << "," << int(want[1]) << ","
                                  << int(want[2]);
            }
        }
    EXPECT_EQ(wrong, 0) << "of " << kWidth * kHeight << " pixels";
    EXPECT_GT(inWindows, 80 * 60) << "the windows cover what they should";
    // The windows show the stored colours, not the first ones.
    EXPECT_EQ(windowCells[0][windows[0].background][0], 0xff);
    EXPECT_EQ(windowCells[1][windows[1].border][2], 0xa0);
    XDestroyImage(screen);
    XCloseDisplay(dpy);
    std::filesystem::remove(shotPath);
}

}  // namespace
