// The 24-bit target after random batches of Xlib requests, with damage
// batching (Xem8's default) and with -sync: after every batch the target
// must be the colormap translation of the 8-bit screen, each window through
// its own colormap.  The check is target_check's, which sees the server as
// a client does (GetImage, the window tree, QueryColors, the -shot PNG).
// Batches mix every drawing family with window changes and colormap
// stores, so that damage recorded for one window ends up shown by another.
// GoogleTest before Xlib: Xlib's None macro would break it.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/server_process.h"

namespace {

using em8::test::ServerProcess;

// Sends random but seeded Xlib traffic to a live server and, after each batch, runs a separate
// checker program against it. makeScene builds the windows, two private colormaps, a patterned
// pixmap and one GC; Batches then picks drawings and changes that use them, and the test runs six
// batches with -sync and six without. The scene outlives each batch, so stacking, positions,
// colours and GC state carry over, and a failure after batch 4 can have its cause in batch 1. Each
// batch ends with XSync, because the checker must not look before the server has handled it.
constexpr int kWidth = 320, kHeight = 240;
constexpr int kBatches = 6, kRequestsPerBatch = 60;

// A window the batches draw into, move and recolour.
struct Scene {
    Display *dpy;
    // The root may be drawn into, but change() and nudge() pick from index 1, so it is never
    // moved, unmapped or recoloured.
    std::vector<Window> windows;  // [0] the root
    // change() and store() index this with 0 or 1 directly, so makeScene must supply at least two
    // maps.
    std::vector<Colormap> privateMaps;
    // Serves three ways: a drawing target, a source for copies and the tile of the GC.
    Pixmap pixmap;
    GC gc;
};

// Holds the scene by reference, so the scene must outlive it. All choices come from one generator,
// so adding or removing a pick() call changes every request after it for the same seed.
class Batches {
public:
    Batches(Scene &s, unsigned seed) : s_(s), rng_(seed) {}

    // Both ends are included: pick(0, 7) == 0 is true one time in eight, and pick(0, size - 1)
    // reaches the last element.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    Window window() {
        return s_.windows[static_cast<size_t>(pick(0, static_cast<int>(s_.windows.size()) - 1))];
    }
    Drawable drawable() { return pick(0, 7) == 0 ? s_.pixmap : window(); }
    // Pixel values from a small palette, so that stores hit what is shown.
    unsigned long pixel() { return static_cast<unsigned long>(pick(0, 15) * 16 + 3); }

    // Random GC state: colours, line shape, fill, function.
    void varyGC() {
        Display *d = s_.dpy;
        XSetForeground(d, s_.gc, pixel());
        XSetBackground(d, s_.gc, pixel());
        static constexpr int kCaps[] = {CapNotLast, CapButt, CapRound, CapProjecting};
        static constexpr int kJoins[] = {JoinMiter, JoinRound, JoinBevel};
        static constexpr int kLines[] = {LineSolid, LineOnOffDash, LineDoubleDash};
        // Three times in four the width is 0, which X draws as a thin line by its own algorithm;
        // otherwise it is 0 to 24, so that caps and joins matter.
        XSetLineAttributes(d, s_.gc, static_cast<unsigned>(pick(0, 3) == 0 ? pick(0, 24) : 0),
                           kLines[pick(0, 2)], kCaps[pick(0, 3)], kJoins[pick(0, 2)]);
        // GXcopy stands twice to come up two times in six; the other functions depend on the
        // pixels already there, so an earlier mistake in the 8-bit screen would spread.
        static constexpr int kFunctions[] = {GXcopy, GXcopy, GXxor, GXinvert, GXor, GXand};
        XSetFunction(d, s_.gc, kFunctions[pick(0, 5)]);
        // FillTiled needs no tile here because makeScene has already set one in this GC.
        XSetFillStyle(d, s_.gc, pick(0, 3) == 0 ? FillTiled : FillSolid);
        // IncludeInferiors lets a drawing on a parent run across its children, which may show
        // their pixels through another colormap.
        XSetSubwindowMode(d, s_.gc, pick(0, 3) == 0 ? IncludeInferiors : ClipByChildren);
    }

    // Used for x and y alike, so values run from -40 to 360 and many shapes cross an edge of the
    // screen or lie wholly outside it.
    short coord() { return static_cast<short>(pick(-40, kWidth + 40)); }
    unsigned short extent() { return static_cast<unsigned short>(pick(1, 120)); }

    void draw() {
        Display *d = s_.dpy;
        const Drawable to = drawable();
        switch (pick(0, 11)) {
            case 0:
                XFillRectangle(d, to, s_.gc, coord(), coord(), extent(), extent());
                break;
            case 1:
                XDrawRectangle(d, to, s_.gc, coord(), coord(), extent(), extent());
                break;
            case 2: {
                std::array<XPoint, 5> p;
                for (auto &q : p) q = {coord(), coord()};
                XDrawLines(d, to, s_.gc, p.data(), static_cast<int>(p.size()), CoordModeOrigin);
                break;
            }
            case 3:
                XDrawLine(d, to, s_.gc, coord(), coord(), coord(), coord());
                break;
            case 4:
                // X counts arc angles in 64ths of a degree. The start may be any such fraction,
                // while the extent is a whole number of degrees, negative for clockwise.
                XDrawArc(d, to, s_.gc, coord(), coord(), extent(), extent(), pick(0, 360 * 64),
                         pick(-360, 360) * 64);
                break;
            case 5:
                XFillArc(d, to, s_.gc, coord(), coord(), extent(), extent(), pick(0, 360 * 64),
                         pick(-360, 360) * 64);
                break;
            case 6: {
                std::array<XPoint, 6> p;
                for (auto &q : p) q = {coord(), coord()};
                // Six random points may give edges that cross, so the shape hint has to be
                // Complex; a promise of Convex would leave the result undefined.
                XFillPolygon(d, to, s_.gc, p.data(), static_cast<int>(p.size()), Complex,
                             CoordModeOrigin);
                break;
            }
            case 7: {
                // The text has 12 characters, the upper limit of the random lengths below, so no
                // draw reads past its end.
                const char text[] = "batched Xem8";
                if (pick(0, 1))
                    XDrawString(d, to, s_.gc, coord(), coord(), text, pick(1, 12));
                else
                    XDrawImageString(d, to, s_.gc, coord(), coord(), text, pick(1, 12));
                break;
            }
            case 8: {
                const Drawable from = pick(0, 2) == 0 ? s_.pixmap : window();
                XCopyArea(d, from, to, s_.gc, coord(), coord(), extent(), extent(), coord(),
                          coord());
                break;
            }
            case 9: {
                // The remainder is 0 to 39, so each side is 1 to 40 and never zero.
                const unsigned w = extent() % 40 + 1, h = extent() % 40 + 1;
                XImage *img =
                    XCreateImage(d, DefaultVisual(d, 0), 8, ZPixmap, 0, nullptr, w, h, 32, 0);
                // The image is created without data so that Xlib works out the padded row first: a
                // width of 5 gives 8 bytes per line, and a height of 3 then needs 24. The memory
                // must come from malloc because XDestroyImage releases it with free.
                img->data =
                    static_cast<char *>(std::malloc(static_cast<size_t>(img->bytes_per_line) * h));
                for (unsigned y = 0; y < h; ++y)
                    for (unsigned x = 0; x < w; ++x)
                        XPutPixel(img, static_cast<int>(x), static_cast<int>(y), pixel());
                XPutImage(d, to, s_.gc, img, 0, 0, coord(), coord(), w, h);
                XDestroyImage(img);
                break;
            }
            case 10: {
                std::array<XPoint, 20> p;
                for (auto &q : p) q = {coord(), coord()};
                XDrawPoints(d, to, s_.gc, p.data(), static_cast<int>(p.size()), CoordModeOrigin);
                break;
            }
            default:
                // ClearArea accepts windows only, hence window() here and not the target chosen
                // above, which may be the pixmap.
                XClearArea(d, window(), coord(), coord(), extent(), extent(), pick(0, 1));
                break;
        }
    }

    // Window and colormap changes: what was drawn is shown elsewhere.
    void change() {
        Display *d = s_.dpy;
        const Window w =
            s_.windows[static_cast<size_t>(pick(1, static_cast<int>(s_.windows.size()) - 1))];
        switch (pick(0, 5)) {
            case 0:
                XRaiseWindow(d, w);
                break;
            case 1:
                XUnmapWindow(d, w);
                break;
            case 2:
                XMapWindow(d, w);
                break;
            case 3:
                XMoveWindow(d, w, coord(), coord());
                break;
            case 4:
                XSetWindowColormap(d, w,
                                   pick(0, 2) ? s_.privateMaps[static_cast<size_t>(pick(0, 1))]
                                              : DefaultColormap(d, 0));
                break;
            default:
                // A new background does not repaint what is already shown; the clear makes it
                // visible.
                XSetWindowBackground(d, w, pixel());
                XClearWindow(d, w);
                break;
        }
    }

    // A colour cell of a private colormap changes under what shows it.
    void store() {
        // The private maps were created with AllocAll, so every cell is writable and no allocation
        // has to come first.
        XColor c{};
        c.pixel = pixel();
        c.red = static_cast<unsigned short>(pick(0, 65535));
        c.green = static_cast<unsigned short>(pick(0, 65535));
        c.blue = static_cast<unsigned short>(pick(0, 65535));
        c.flags = DoRed | DoGreen | DoBlue;
        XStoreColor(s_.dpy, s_.privateMaps[static_cast<size_t>(pick(0, 1))], &c);
    }

    // A window moved a little: the server copies what it showed.
    void nudge() {
        const Window w =
            s_.windows[static_cast<size_t>(pick(1, static_cast<int>(s_.windows.size()) - 1))];
        Window root;
        int x, y;
        unsigned width, height, border, depth;
        // The reply gives the outer corner relative to the parent, the same measure XMoveWindow
        // takes, so the border width adds no drift. Without a reply there is no position to start
        // from and the move is skipped.
        if (!XGetGeometry(s_.dpy, w, &root, &x, &y, &width, &height, &border, &depth)) return;
        XMoveWindow(s_.dpy, w, x + pick(-30, 30), y + pick(-30, 30));
    }

    void batch() {
        for (int i = 0; i < kRequestsPerBatch; ++i) {
            // Of eleven equally likely outcomes seven draw, which is about 38 of the 60 steps; the
            // other four kinds get one each.
            const int what = pick(0, 10);
            if (what == 0)
                varyGC();
            else if (what == 1)
                change();
            else if (what == 2)
                store();
            else if (what == 3)
                nudge();
            else
                draw();
        }
        // Last, so that no later drawing covers what the moves copied.
        nudge();
        nudge();
        XSync(s_.dpy, False);
    }

private:
    Scene &s_;
    std::mt19937 rng_;
};

// The order matters: the maps must exist before the windows that use them, and the first window
// before the last, which is its child.
Scene makeScene(Display *dpy) {
    Scene s{dpy, {DefaultRootWindow(dpy)}, {}, 0, nullptr};
    for (int i = 0; i < 2; ++i) {
        Colormap m = XCreateColormap(dpy, DefaultRootWindow(dpy), DefaultVisual(dpy, 0), AllocAll);
        std::vector<XColor> cells(256);
        // Multiplying by 257 stretches 8 bits over 16, so 255 becomes 65535. The two maps differ
        // only in blue: for pixel 10 it is 70 in the first and 160 in the second, before scaling.
        for (unsigned p = 0; p < 256; ++p)
            cells[p] = {p,
                        static_cast<unsigned short>(p * 257),
                        static_cast<unsigned short>((255 - p) * 257),
                        static_cast<unsigned short>((p * 7 + i * 90) % 256 * 257),
                        DoRed | DoGreen | DoBlue,
                        0};
        XStoreColors(dpy, m, cells.data(), 256);
        s.privateMaps.push_back(m);
    }
    // Top-level windows, one of them with a child, some with borders and
    // private colormaps.
    for (int i = 0; i < 4; ++i) {
        XSetWindowAttributes a{};
        // Backgrounds 3, 51, 99 and 147 and borders 195 down to 147 are all values pixel() can
        // return, so store() can hit them.
        a.background_pixel = static_cast<unsigned long>(48 * i + 3);
        a.border_pixel = static_cast<unsigned long>(16 * (12 - i) + 3);
        // The first window uses the default map and the next three use private maps 1, 0 and 1;
        // the last is a child whose map differs from its parent's.
        a.colormap = i == 0 ? DefaultColormap(dpy, 0) : s.privateMaps[static_cast<size_t>(i % 2)];
        const Window parent = i == 3 ? s.windows[1] : DefaultRootWindow(dpy);
        const Window w = XCreateWindow(
            dpy, parent, 20 + 60 * i, 15 + 40 * i, 140, 100, static_cast<unsigned>(i * 3), 8,
            InputOutput, DefaultVisual(dpy, 0), CWBackPixel | CWBorderPixel | CWColormap, &a);
        XMapWindow(dpy, w);
        s.windows.push_back(w);
    }
    s.pixmap = XCreatePixmap(dpy, DefaultRootWindow(dpy), 160, 120, 8);
    // A GC fits any drawable of the same root and depth, so this one serves the pixmap, the root
    // and the windows, all 8 bits deep.
    s.gc = XCreateGC(dpy, s.pixmap, 0, nullptr);
    // Eight stripes of 20 pixels fill the width of 160, so the tile and every copy source start
    // with known contents.
    for (int i = 0; i < 8; ++i) {
        XSetForeground(dpy, s.gc, static_cast<unsigned long>(i * 32 + 3));
        XFillRectangle(dpy, s.pixmap, s.gc, i * 20, 0, 20, 120);
    }
    XSetTile(dpy, s.gc, s.pixmap);
    XSync(dpy, False);
    return s;
}

class TargetBatches : public testing::TestWithParam<bool> {};

TEST_P(TargetBatches, TargetIsTheTranslationOfTheScreenAfterEveryBatch) {
    const bool sync = GetParam();
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::string shot =
        testing::TempDir() + "target_batches_" + std::to_string(::getpid()) + ".png";
    std::vector<std::string> args{
        "-screen",  "0",     std::to_string(kWidth) + "x" + std::to_string(kHeight),
        "-noreset", "-shot", shot};
    if (sync) args.push_back("-sync");
    std::string error;
    auto server = ServerProcess::start(em8::test::xem8Program(), args, error);
    ASSERT_TRUE(server) << error;
    Display *dpy = XOpenDisplay(server->displayName().c_str());
    ASSERT_NE(dpy, nullptr);
    // Xlib's default handler ends the process at the first protocol error. The replacement applies
    // to the whole process, not just this display.
    XSetErrorHandler(
        [](Display *, XErrorEvent *) { return 0; });  // copies from unmapped windows and the like
    Scene scene = makeScene(dpy);
    const std::string check = std::string(TARGET_CHECK) + " -display " + server->displayName() +
                              " -pid " + std::to_string(server->pid()) + " -shot " + shot;
    for (unsigned seed = 1; seed <= kBatches; ++seed) {
        // Each batch gets a fresh generator on the same scene, and the modes get different seeds:
        // batch 2 uses 15838 batched and 15839 with -sync.
        Batches(scene, seed * 7919u + (sync ? 1 : 0)).batch();
        std::string out;
        // EXPECT lets the later batches run after a failure, and the message carries the checker's
        // own output.
        EXPECT_EQ(em8::test::runClient(server->displayName(), check, &out), 0)
            << "after batch " << seed << ":\n"
            << out;
    }
    XFreeGC(dpy, scene.gc);
    XCloseDisplay(dpy);
    std::remove(shot.c_str());
}

INSTANTIATE_TEST_SUITE_P(Modes, TargetBatches, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) {
                             return i.param ? "Sync" : "Batched";
                         });

}  // namespace
