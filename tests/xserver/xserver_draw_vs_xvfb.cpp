// The same table of Xlib drawing calls on Xem8 and on Debian's Xvfb at
// depth 8, compared pixel by pixel through GetImage.  Each case starts from
// the same patterned canvas (so that raster functions and plane masks show)
// and a fresh GC.  Fills, copies, images, points, clips, tiles, stipples,
// functions, plane masks and window drawing must agree exactly; lines, arcs,
// polygons and text are reported with their share of agreeing pixels.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/server_process.h"

namespace {

using em8::test::ServerProcess;

// Both dimensions exceed kCanvas, so the area drawn and read at the root's top-left corner lies
// wholly on screen. GetImage on a window is an error if its rectangle reaches past the screen.
constexpr int kScreenW = 320, kScreenH = 240;
// Several cases spell the size out in their coordinates, such as 95 and 96 for the far edges, so
// they must be changed together with it.
constexpr int kCanvas = 96;  // canvas pixmaps are kCanvas × kCanvas, depth 8

// What a case may draw with, made the same way on both servers.
struct Scene {
    // Borrowed from the Side that opened it and will close it. The resource ids below are not
    // freed one by one; they go when that connection closes.
    Display *dpy = nullptr;
    Window root = 0;
    // Shared by the cases that do not draw on the window, and repainted by Side::run before each
    // of them.
    Pixmap canvas = 0;   // depth 8, the drawing target unless on the window
    Pixmap source = 0;   // depth 8, another pattern to copy from
    Pixmap bitmap = 0;   // depth 1, 16 × 16 stipple
    Pixmap oddBitmap = 0;  // depth 1, 7 × 5
    Pixmap tile = 0;     // depth 8, 8 × 8
    Pixmap oddTile = 0;  // depth 8, 5 × 3
    Font fixed = 0;
};

// A drawing: target drawable, a fresh GC for it.
using Draw = std::function<void(Scene &, Drawable, GC)>;

// One row of the table. The name matters beyond messages: the test looks in it to decide whether
// the case is expected to leave the canvas unchanged.
struct Case {
    std::string kind;  // the agreement report groups by kind
    std::string name;
    Draw draw;
    bool onWindow = false;  // draw on the root window instead of the canvas
};

// Kinds whose drawing is pixel-exact on both servers.
bool mustAgree(const std::string &kind) {
    // Kinds are compared as plain strings, so a new or differently spelled kind falls on the
    // strict side and must match exactly.
    return kind != "lines" && kind != "arcs" && kind != "polygons" && kind != "text";
}

// The sum is computed in int and cut to its low 8 bits. For x 3, y 2, seed 1 it is 21 + 26 + 31 +
// 1 = 79. Nothing depends on the server, so both get the same bytes.
uint8_t patternPixel(int x, int y, int seed) { return static_cast<uint8_t>(x * 7 + y * 13 + seed * 31 + (x ^ y)); }

// Fills a depth-8 drawable with a deterministic pattern through PutImage.
void putPattern(Display *dpy, Drawable d, int x0, int y0, int w, int h, int seed) {
    // Rows are rounded up to 4 bytes to match the 32-bit scanline pad given to XCreateImage: a 5 ×
    // 3 tile takes 8 bytes a row, 24 in all.
    std::vector<char> bytes(static_cast<size_t>((w + 3) / 4 * 4 * h));
    XImage *img = XCreateImage(dpy, DefaultVisual(dpy, 0), 8, ZPixmap, 0, bytes.data(), static_cast<unsigned>(w),
                               static_cast<unsigned>(h), 32, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) XPutPixel(img, x, y, patternPixel(x, y, seed));
    // A new GC has GXcopy, all planes and no clip, so the pattern lands unaltered whatever the
    // cases did with their own GCs.
    GC gc = XCreateGC(dpy, d, 0, nullptr);
    XPutImage(dpy, d, gc, img, 0, 0, x0, y0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFreeGC(dpy, gc);
    // XDestroyImage would free the data along with the image, but these bytes belong to the
    // vector, so the pointer is detached first.
    img->data = nullptr;
    XDestroyImage(img);
}

// Takes one pattern value per byte, not per pixel, with the byte's index as x. Bits are read
// lowest first and rows start on a byte: with seed 9 the first byte is 405 cut to 0x95, so a
// 7-pixel row reads 1010100 and the top bit is ignored.
Pixmap bitmapOf(Display *dpy, Window root, int w, int h, int seed) {
    std::vector<char> bits(static_cast<size_t>((w + 7) / 8 * h));
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<char>(patternPixel(static_cast<int>(i), seed, seed));
    return XCreateBitmapFromData(dpy, root, bits.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
}

Pixmap tileOf(Display *dpy, Window root, int w, int h, int seed) {
    Pixmap p = XCreatePixmap(dpy, root, static_cast<unsigned>(w), static_cast<unsigned>(h), 8);
    putPattern(dpy, p, 0, 0, w, h, seed);
    return p;
}

// Each pattern gets its own seed, so that a mix-up of source, tile or canvas shows in the pixels.
// The canvas is left unpainted here, as a new pixmap's contents are undefined until Side::run
// fills it.
Scene makeScene(Display *dpy) {
    Scene s;
    s.dpy = dpy;
    s.root = DefaultRootWindow(dpy);
    s.canvas = XCreatePixmap(dpy, s.root, kCanvas, kCanvas, 8);
    s.source = tileOf(dpy, s.root, kCanvas, kCanvas, 5);
    s.bitmap = bitmapOf(dpy, s.root, 16, 16, 3);
    s.oddBitmap = bitmapOf(dpy, s.root, 7, 5, 9);
    s.tile = tileOf(dpy, s.root, 8, 8, 2);
    s.oddTile = tileOf(dpy, s.root, 5, 3, 4);
    // The id comes back without waiting for the server; a missing font would only surface later as
    // an X error, so both servers need a font of this name.
    s.fixed = XLoadFont(dpy, "fixed");
    return s;
}

// Sets the two together, so leaving out planes puts the mask back to all planes instead of keeping
// an earlier one.
void setFunction(GC gc, Display *dpy, int function, unsigned long planes = AllPlanes) {
    XSetFunction(dpy, gc, function);
    XSetPlaneMask(dpy, gc, planes);
}

void fillSome(Display *dpy, Drawable d, GC gc) {
    // The first two rectangles overlap in x 30..43, y 20..33, where functions such as xor are
    // applied twice. The third starts left of the drawable and runs past the canvas bottom, the
    // fourth crosses its right and bottom edges, and the last is a single pixel.
    XRectangle rects[] = {{4, 4, 40, 30}, {30, 20, 50, 50}, {-10, 70, 30, 40}, {80, 80, 40, 40}, {10, 60, 1, 1}};
    XFillRectangles(dpy, d, gc, rects, 5);
}

// An image of the given depth and format made from the pattern.
XImage *patternImage(Display *dpy, int depth, int format, int w, int h, int seed, std::vector<char> &store) {
    const int pad = 32;
    // Created without data so that Xlib works out bytes_per_line first; the store is sized from
    // that.
    XImage *img = XCreateImage(dpy, DefaultVisual(dpy, 0), static_cast<unsigned>(depth), format, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), pad, 0);
    // XY formats hold one full bitmap per plane, one after another. A 45 × 29 image of depth 8
    // needs 8 bytes × 29 rows × 8 planes = 1856 bytes as XYPixmap, but 48 × 29 = 1392 as ZPixmap.
    const size_t planes = format == ZPixmap ? 1 : static_cast<size_t>(depth);
    store.assign(static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(h) * planes, 0);
    // The image only points into the caller's store, which must outlive it and stay unresized; the
    // caller must also clear data before XDestroyImage.
    img->data = store.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            XPutPixel(img, x, y, depth == 1 ? patternPixel(x, y, seed) & 1 : patternPixel(x, y, seed));
    return img;
}

void putPatternImage(Scene &s, Drawable d, GC gc, int depth, int format, int srcX) {
    std::vector<char> store;
    XImage *img = patternImage(s.dpy, depth, format, 45, 29, 7, store);
    // The region ends exactly at the image's right and bottom edges: 45 - srcX columns, and 27
    // rows from row 2 of 29. With srcX 31 only 14 columns are sent.
    XPutImage(s.dpy, d, gc, img, srcX, 2, 9, 11, static_cast<unsigned>(45 - srcX), 27);
    img->data = nullptr;
    XDestroyImage(img);
}

// Builds the table without drawing anything; the lambdas run later, once per server, so they
// capture loop variables by value and reach server resources only through the Scene they are
// given. Since each run starts from a repainted area, a case must not count on what an earlier one
// drew.
std::vector<Case> cases() {
    std::vector<Case> t;
    auto add = [&](std::string kind, std::string name, Draw d, bool onWindow = false) {
        t.push_back({std::move(kind), std::move(name), std::move(d), onWindow});
    };
    // Fills in every raster function, then plane masks.
    for (int fn = GXclear; fn <= GXset; ++fn)
        add("functions", "fill function " + std::to_string(fn), [fn](Scene &s, Drawable d, GC gc) {
            XSetForeground(s.dpy, gc, 0xa5);
            // The values run from GXclear, 0, to GXset, 15. Function 5 is GXnoop, which leaves the
            // canvas alone; the test knows that case by its name.
            setFunction(gc, s.dpy, fn);
            fillSome(s.dpy, d, gc);
        });
    for (unsigned long planes : {0x0ful, 0xf0ul, 0x3cul, 0x81ul})
        add("plane masks", "fill xor planes " + std::to_string(planes), [planes](Scene &s, Drawable d, GC gc) {
            XSetForeground(s.dpy, gc, 0x5f);
            // Mask 0x3c goes with xor, the other masks with copy. Under mask 0x0f a pixel 0x32
            // becomes 0x3f: the high half is kept and the low half comes from 0x5f. Under 0x3c
            // with xor it becomes 0x32 ^ 0x1c = 0x2e.
            setFunction(gc, s.dpy, planes == 0x3c ? GXxor : GXcopy, planes);
            fillSome(s.dpy, d, gc);
        });
    add("fills", "solid rectangles", [](Scene &s, Drawable d, GC gc) {
        XSetForeground(s.dpy, gc, 17);
        fillSome(s.dpy, d, gc);
    });
    add("fills", "wide and thin rectangles", [](Scene &s, Drawable d, GC gc) {
        XSetForeground(s.dpy, gc, 201);
        // Four one-pixel strips along the canvas edges, then a rectangle of width 0 and one of
        // height 0, which must draw nothing.
        XRectangle r[] = {{0, 0, 96, 1}, {0, 95, 96, 1}, {0, 0, 1, 96}, {95, 0, 1, 96}, {50, 3, 0, 9}, {3, 50, 33, 0}};
        XFillRectangles(s.dpy, d, gc, r, 6);
    });
    // Tiles and stipples, natural and odd sizes, with origins.
    struct Pattern {
        const char *name;
        int style;
        bool odd;
    };
    // Six patterns at two origins each make twelve cases.
    for (Pattern p : {Pattern{"tile 8x8", FillTiled, false}, Pattern{"tile 5x3", FillTiled, true},
                      Pattern{"stipple 16x16", FillStippled, false}, Pattern{"stipple 7x5", FillStippled, true},
                      Pattern{"opaque stipple 16x16", FillOpaqueStippled, false},
                      Pattern{"opaque stipple 7x5", FillOpaqueStippled, true}}) {
        const std::string kind = p.style == FillTiled ? "tiles" : "stipples";
        for (int origin : {0, 3})
            add(kind, std::string(p.name) + " origin " + std::to_string(origin), [p, origin](Scene &s, Drawable d, GC gc) {
                // Tiling uses neither colour, a plain stipple paints only its set bits in the
                // foreground, and an opaque stipple also paints its clear bits in the background.
                XSetForeground(s.dpy, gc, 0x3a);
                XSetBackground(s.dpy, gc, 0xc4);
                if (p.style == FillTiled)
                    XSetTile(s.dpy, gc, p.odd ? s.oddTile : s.tile);
                else
                    XSetStipple(s.dpy, gc, p.odd ? s.oddBitmap : s.bitmap);
                XSetFillStyle(s.dpy, gc, p.style);
                // Gives the origins (0,-1) and (3,5), so a negative offset is covered too. With
                // the 5 × 3 tile and origin y -1, row 0 of the drawable shows tile row 1.
                XSetTSOrigin(s.dpy, gc, origin, origin * 2 - 1);
                fillSome(s.dpy, d, gc);
            });
    }
    add("tiles", "tile xor planes 0x77", [](Scene &s, Drawable d, GC gc) {
        XSetTile(s.dpy, gc, s.oddTile);
        XSetFillStyle(s.dpy, gc, FillTiled);
        // The tile takes the foreground's place as the source, so a pixel becomes pixel ^ (tile &
        // 0x77), and bits 3 and 7 must stay as they were.
        setFunction(gc, s.dpy, GXxor, 0x77);
        fillSome(s.dpy, d, gc);
    });
    add("tiles", "tile pixmap freed while the GC holds it", [](Scene &s, Drawable d, GC gc) {
        Pixmap freed = tileOf(s.dpy, s.root, 6, 6, 11);
        XSetTile(s.dpy, gc, freed);
        // Must come after XSetTile and before the fill. Freeing drops only the id; the GC's
        // reference has to keep the pixels alive for the drawing below.
        XFreePixmap(s.dpy, freed);
        XSetFillStyle(s.dpy, gc, FillTiled);
        fillSome(s.dpy, d, gc);
    });
    add("stipples", "stipple and function and", [](Scene &s, Drawable d, GC gc) {
        XSetForeground(s.dpy, gc, 0x0f);
        XSetStipple(s.dpy, gc, s.bitmap);
        XSetFillStyle(s.dpy, gc, FillStippled);
        // Pixels under a set stipple bit keep only their low four bits, 0xb6 becoming 0x06; those
        // under a clear bit are untouched.
        setFunction(gc, s.dpy, GXand);
        fillSome(s.dpy, d, gc);
    });
    // Clips: rectangles in each ordering, and a clip mask.
    for (int ordering : {Unsorted, YSorted, YXSorted, YXBanded})
        add("clips", "clip rectangles ordering " + std::to_string(ordering), [ordering](Scene &s, Drawable d, GC gc) {
            // The list is sorted by y, then x, and rectangles sharing a y share their height, so
            // it truly satisfies every ordering up to YXBanded. Keep it so: a list that breaks its
            // declared ordering may be refused or drawn in an undefined way.
            XRectangle clip[] = {{0, 0, 20, 10}, {30, 0, 15, 10}, {5, 20, 60, 12}, {0, 40, 70, 30}};
            XSetClipRectangles(s.dpy, gc, 4, 6, clip, 4, ordering);
            XSetForeground(s.dpy, gc, 77);
            fillSome(s.dpy, d, gc);
        });
    add("clips", "clip mask bitmap with origin", [](Scene &s, Drawable d, GC gc) {
        XSetClipMask(s.dpy, gc, s.bitmap);
        // Pixels beyond the mask are clipped out, so the 16 × 16 bitmap confines the fill to x
        // 20..35, y 9..24, and there to its set bits.
        XSetClipOrigin(s.dpy, gc, 20, 9);
        XSetForeground(s.dpy, gc, 99);
        fillSome(s.dpy, d, gc);
    });
    add("clips", "empty clip list draws nothing", [](Scene &s, Drawable d, GC gc) {
        // An empty list is not the same as no clip: it shuts out all drawing. The word "nothing"
        // in the case's name tells the test to expect an unchanged canvas.
        XSetClipRectangles(s.dpy, gc, 0, 0, nullptr, 0, Unsorted);
        fillSome(s.dpy, d, gc);
    });
    add("clips", "copied GC keeps the clip and tile", [](Scene &s, Drawable d, GC gc) {
        GC other = XCreateGC(s.dpy, d, 0, nullptr);
        XRectangle clip[] = {{10, 10, 50, 50}};
        XSetClipRectangles(s.dpy, other, 0, 0, clip, 1, Unsorted);
        XSetTile(s.dpy, other, s.tile);
        XSetFillStyle(s.dpy, other, FillTiled);
        // Only the named components are copied; the clip rectangles travel with GCClipMask, and
        // the y origin is 0 in both GCs. The source GC is freed before drawing, so the copy has to
        // stand on its own.
        XCopyGC(s.dpy, other, GCClipMask | GCClipXOrigin | GCTile | GCFillStyle, gc);
        XFreeGC(s.dpy, other);
        fillSome(s.dpy, d, gc);
    });
    // Copies.
    for (int dx : {-5, 7})
        add("copies", "overlapping copy by " + std::to_string(dx), [dx](Scene &s, Drawable d, GC gc) {
            // The vertical shift is dx / 2 rounded toward zero: -5 moves the area by (-5,-2) and 7
            // by (7,3). The overlap thus runs both ways, and the result must be as if the source
            // were read in full before any pixel is written.
            XCopyArea(s.dpy, d, d, gc, 20, 20, 50, 40, 20 + dx, 20 + dx / 2);
        });
    add("copies", "copy from another pixmap, xor", [](Scene &s, Drawable d, GC gc) {
        setFunction(gc, s.dpy, GXxor, 0xee);
        XCopyArea(s.dpy, s.source, d, gc, 3, 5, 70, 60, 10, 12);
    });
    add("copies", "copy from outside the source", [](Scene &s, Drawable d, GC gc) {
        // Part of the source does not exist, which would otherwise make the server send
        // GraphicsExpose events for it.
        XSetGraphicsExposures(s.dpy, gc, False);
        // Only source x 0..39, y 60..95 exists, and it lands at x 20..59, y 0..35. The rest of the
        // 60 × 60 destination keeps the canvas pattern, as a pixmap has no background to fill it
        // with.
        XCopyArea(s.dpy, s.source, d, gc, -20, 60, 60, 60, 0, 0);
    });
    add("copies", "copy plane of a bitmap", [](Scene &s, Drawable d, GC gc) {
        XSetForeground(s.dpy, gc, 12);
        XSetBackground(s.dpy, gc, 240);
        // The area ends exactly at the corner of the 16 × 16 bitmap. Its one plane is 1: set bits
        // become 12 and clear bits 240.
        XCopyPlane(s.dpy, s.bitmap, d, gc, 2, 3, 14, 13, 30, 31, 1);
    });
    add("copies", "copy plane 0x10 of the canvas, clipped", [](Scene &s, Drawable d, GC gc) {
        XSetForeground(s.dpy, gc, 1);
        XSetBackground(s.dpy, gc, 254);
        XRectangle clip[] = {{0, 0, 60, 60}};
        XSetClipRectangles(s.dpy, gc, 0, 0, clip, 1, Unsorted);
        // Bit 4 of each s.source pixel chooses between 1 and 254. The clip applies to the
        // destination, cutting x and y 5..84 down to 5..59.
        XCopyPlane(s.dpy, s.source, d, gc, 0, 0, 80, 80, 5, 5, 0x10);
    });
    // Images.
    for (int srcX : {0, 3})
        add("images", "put Z pixmap, src x " + std::to_string(srcX), [srcX](Scene &s, Drawable d, GC gc) {
            putPatternImage(s, d, gc, 8, ZPixmap, srcX);
        });
    // Offset 31 starts on the last bit of the first 32-bit scanline unit, so each row has to be
    // joined across units.
    for (int srcX : {0, 5, 31})
        add("images", "put XY pixmap, src x " + std::to_string(srcX), [srcX](Scene &s, Drawable d, GC gc) {
            putPatternImage(s, d, gc, 8, XYPixmap, srcX);
        });
    for (int srcX : {0, 3, 17})
        add("images", "put bitmap, src x " + std::to_string(srcX), [srcX](Scene &s, Drawable d, GC gc) {
            // An XYBitmap carries no colours of its own: set bits are drawn in the foreground,
            // clear bits in the background.
            XSetForeground(s.dpy, gc, 0x66);
            XSetBackground(s.dpy, gc, 0x99);
            putPatternImage(s, d, gc, 1, XYBitmap, srcX);
        });
    add("images", "put Z pixmap through xor and planes", [](Scene &s, Drawable d, GC gc) {
        setFunction(gc, s.dpy, GXxor, 0x3f);
        putPatternImage(s, d, gc, 8, ZPixmap, 1);
    });
    // Points.
    for (int mode : {CoordModeOrigin, CoordModePrevious})
        add("points", "points, mode " + std::to_string(mode), [mode](Scene &s, Drawable d, GC gc) {
            std::vector<XPoint> pts;
            // Origin mode spreads x over -5..104 and y over 0..99, so some points miss the canvas.
            // Previous mode adds up steps, starting at (1,2); x grows by 1 to 3 each time, so no
            // pixel is inverted twice, and the walk ends at x 120, past the right edge.
            for (int i = 0; i < 60; ++i)
                pts.push_back(mode == CoordModeOrigin
                                  ? XPoint{static_cast<short>((i * 37) % 110 - 5), static_cast<short>((i * 53) % 100)}
                                  : XPoint{static_cast<short>(i % 3 + 1), static_cast<short>(i % 5 == 0 ? 2 : 1)});
            XSetForeground(s.dpy, gc, 250);
            setFunction(gc, s.dpy, mode == CoordModeOrigin ? GXcopy : GXinvert);
            XDrawPoints(s.dpy, d, gc, pts.data(), static_cast<int>(pts.size()), mode);
        });
    // On the root window: fills, copies and clearing to the background.
    add("window", "fill and copy on the root window", [](Scene &s, Drawable d, GC gc) {
        XSetForeground(s.dpy, gc, 44);
        fillSome(s.dpy, d, gc);
        // Source and destination overlap on the window itself, so this copy also picks up the
        // rectangles just filled.
        XCopyArea(s.dpy, d, d, gc, 0, 0, 60, 60, 30, 25);
    }, true);
    add("window", "clear area on the root window", [](Scene &s, Drawable d, GC) {
        // A height of 0 means down to the window's bottom edge. No GC takes part: the pixels come
        // from the window's background, which must therefore be the same pixel value on both
        // servers.
        XClearArea(s.dpy, d, 10, 15, 40, 0, False);
    }, true);
    add("window", "copy plane from the root window", [](Scene &s, Drawable d, GC gc) {
        XSetForeground(s.dpy, gc, 3);
        XSetBackground(s.dpy, gc, 200);
        // The two areas share x and y 40..49, so the plane has to be read before the destination
        // is written.
        XCopyPlane(s.dpy, d, d, gc, 0, 0, 50, 50, 40, 40, 0x4);
    }, true);
    // Rasterised shapes: reported.
    add("lines", "thin polyline", [](Scene &s, Drawable d, GC gc) {
        XPoint p[] = {{5, 5}, {90, 20}, {40, 90}, {10, 30}, {70, 70}};
        XSetForeground(s.dpy, gc, 33);
        XDrawLines(s.dpy, d, gc, p, 5, CoordModeOrigin);
    });
    add("lines", "wide polyline, round joins", [](Scene &s, Drawable d, GC gc) {
        XPoint p[] = {{5, 5}, {90, 20}, {40, 90}, {10, 30}};
        XSetLineAttributes(s.dpy, gc, 7, LineSolid, CapRound, JoinRound);
        XDrawLines(s.dpy, d, gc, p, 4, CoordModeOrigin);
    });
    add("lines", "dashed segments", [](Scene &s, Drawable d, GC gc) {
        XSegment seg[] = {{0, 0, 95, 95}, {95, 0, 0, 95}, {10, 50, 90, 50}, {50, 5, 50, 90}};
        char dashes[] = {5, 2, 1, 3};
        XSetLineAttributes(s.dpy, gc, 0, LineOnOffDash, CapButt, JoinMiter);
        // The runs are 5 on, 2 off, 1 on, 3 off, and offset 1 enters the pattern one pixel into
        // the first dash.
        XSetDashes(s.dpy, gc, 1, dashes, 4);
        XDrawSegments(s.dpy, d, gc, seg, 4);
    });
    add("lines", "rectangles outlined", [](Scene &s, Drawable d, GC gc) {
        XRectangle r[] = {{3, 3, 50, 40}, {20, 30, 60, 50}};
        // An outline reaches one pixel beyond the width and height given: the first one spans x
        // 3..53 and y 3..43.
        XDrawRectangles(s.dpy, d, gc, r, 2);
    });
    add("arcs", "thin and wide arcs", [](Scene &s, Drawable d, GC gc) {
        // Angles are in 64ths of a degree, and the last number is an extent, not an end angle: the
        // second arc starts at 45 degrees and sweeps 200.
        XArc a[] = {{5, 5, 80, 60, 0, 360 * 64}, {20, 30, 40, 50, 45 * 64, 200 * 64}};
        XDrawArcs(s.dpy, d, gc, a, 2);
        XSetLineAttributes(s.dpy, gc, 4, LineSolid, CapButt, JoinMiter);
        // A negative extent sweeps clockwise, here from 90 degrees to -30.
        XDrawArc(s.dpy, d, gc, 30, 10, 50, 50, 90 * 64, -120 * 64);
    });
    add("arcs", "filled arcs, chord and pie", [](Scene &s, Drawable d, GC gc) {
        XFillArc(s.dpy, d, gc, 5, 5, 60, 70, 30 * 64, 250 * 64);
        // The arc above is filled as a pie slice, the default mode; the one below is closed by a
        // straight chord.
        XSetArcMode(s.dpy, gc, ArcChord);
        XFillArc(s.dpy, d, gc, 40, 30, 50, 40, 10 * 64, 180 * 64);
    });
    add("polygons", "complex star and convex", [](Scene &s, Drawable d, GC gc) {
        XPoint star[] = {{48, 2}, {60, 90}, {2, 30}, {94, 30}, {36, 90}};
        XFillPolygon(s.dpy, d, gc, star, 5, Complex, CoordModeOrigin);
        // Set after the star, which is filled with the default even-odd rule and so keeps a hole
        // in its middle.
        XSetFillRule(s.dpy, gc, WindingRule);
        XPoint rel[] = {{10, 60}, {30, 0}, {0, 30}, {-30, 0}};
        // The relative points give the square (10,60), (40,60), (40,90), (10,90); filling closes
        // it without repeating the first point.
        XFillPolygon(s.dpy, d, gc, rel, 4, Convex, CoordModePrevious);
    });
    add("text", "poly and image text in fixed", [](Scene &s, Drawable d, GC gc) {
        XSetFont(s.dpy, gc, s.fixed);
        XSetForeground(s.dpy, gc, 1);
        XSetBackground(s.dpy, gc, 200);
        XDrawString(s.dpy, d, gc, 3, 20, "Hello, X!", 9);
        XDrawImageString(s.dpy, d, gc, 3, 50, "Image text", 10);
        // The second and third fields are the length and the shift in x before the string, so "cd"
        // is pulled 2 pixels back. A font of None keeps the GC's current one.
        XTextItem items[] = {{const_cast<char *>("ab"), 2, 3, None}, {const_cast<char *>("cd"), 2, -2, s.fixed}};
        XDrawText(s.dpy, d, gc, 10, 80, items, 2);
    });
    return t;
}

// One server with the scene made on it.
struct Side {
    // Declared as a member so that it is destroyed after the destructor's body: the display is
    // closed while the server is still held.
    std::unique_ptr<ServerProcess> server;
    Display *dpy = nullptr;
    Scene scene;

    bool open(const std::string &program, const std::vector<std::string> &args, std::string &error) {
        server = ServerProcess::start(program, args, error);
        if (!server) return false;
        dpy = XOpenDisplay(server->displayName().c_str());
        if (!dpy) {
            error = "cannot open " + server->displayName();
            return false;
        }
        scene = makeScene(dpy);
        return true;
    }
    ~Side() {
        if (dpy) XCloseDisplay(dpy);
    }

    // The drawn area: Z format with every plane, then XY format with some.
    std::vector<uint8_t> readBack(Drawable target) {
        std::vector<uint8_t> out;
        // The result is 2 × 96 × 96 = 18432 values, the Z image first; firstDifference relies on
        // this order and on the two equal halves.
        for (auto [planes, format] : {std::pair{AllPlanes, ZPixmap}, std::pair{0x5aul, XYPixmap}}) {
            XImage *img = XGetImage(dpy, target, 0, 0, kCanvas, kCanvas, planes, format);
            // An empty result marks a failed read and is caught by the test's size check.
            if (!img) return {};
            for (int y = 0; y < kCanvas; ++y)
                for (int x = 0; x < kCanvas; ++x) out.push_back(static_cast<uint8_t>(XGetPixel(img, x, y)));
            // Here Xlib allocated the pixels, so they are freed with the image, unlike in
            // putPattern.
            XDestroyImage(img);
        }
        return out;
    }

    // Runs one case from a fresh canvas; returns what it drew and whether
    // anything changed.
    std::vector<uint8_t> run(const Case &c, bool &changed) {
        const Drawable target = c.onWindow ? scene.root : scene.canvas;
        // Wipes what the previous case left. On the root window only this corner is restored;
        // drawing beyond it stays, but is not read back.
        putPattern(dpy, target, 0, 0, kCanvas, kCanvas, 1);
        // Reading also waits for the server to finish the pattern, as requests on one connection
        // are carried out in order.
        const std::vector<uint8_t> before = readBack(target);
        GC gc = XCreateGC(dpy, target, 0, nullptr);
        c.draw(scene, target, gc);
        XFreeGC(dpy, gc);
        std::vector<uint8_t> after = readBack(target);
        changed = after != before;
        return after;
    }
};

std::string firstDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            char buf[96];
            // Folds both halves onto one canvas: index 9313 is 97 past the first 9216 values, so
            // it is pixel (1,1) of the XY image.
            const size_t pixel = i % (kCanvas * kCanvas);
            // The labels are fixed, so the Xem8 pixels must be passed as a and the Xvfb pixels as
            // b.
            std::snprintf(buf, sizeof buf, "first at (%zu,%zu) of the %s image: Xem8 %u, Xvfb %u", pixel % kCanvas,
                          pixel / kCanvas, i < size_t{kCanvas * kCanvas} ? "Z" : "XY 0x5a", a[i], b[i]);
            return buf;
        }
    return a.size() == b.size() ? "" : "sizes differ";
}

TEST(XserverDrawVsXvfb, EveryRequestKindAgreesWithARealEightBitServer) {
    if (em8::test::xvfbProgram().empty()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string geometry = std::to_string(kScreenW) + "x" + std::to_string(kScreenH);
    std::string error;
    Side xem8, xvfb;
    ASSERT_TRUE(xem8.open(em8::test::xem8Program(), {"-screen", "0", geometry}, error)) << error;
    // The suffix x8 asks Xvfb for depth 8, and -br for a black root background, which the clear
    // area case shows.
    ASSERT_TRUE(xvfb.open(em8::test::xvfbProgram(), {"-screen", "0", geometry + "x8", "-br"}, error)) << error;

    struct Tally {
        size_t agree = 0, total = 0;
    };
    std::map<std::string, Tally> byKind;
    for (const Case &c : cases()) {
        bool changedHere = false, changedThere = false;
        const std::vector<uint8_t> a = xem8.run(c, changedHere), b = xvfb.run(c, changedThere);
        ASSERT_EQ(a.size(), size_t{2 * kCanvas * kCanvas}) << c.name;
        // A case that draws nothing on the reference checks nothing.
        EXPECT_EQ(changedThere, c.name.find("nothing") == std::string::npos && c.name != "fill function 5")
            << c.name;
        // Checked with ASSERT because the loop below indexes b by a's size.
        ASSERT_EQ(b.size(), a.size()) << c.name;
        Tally &t = byKind[c.kind];
        size_t agree = 0;
        for (size_t i = 0; i < a.size(); ++i) agree += a[i] == b[i];
        t.agree += agree;
        // Each canvas pixel counts twice, once per read format, so a case adds 18432.
        t.total += a.size();
        if (mustAgree(c.kind))
            EXPECT_EQ(agree, a.size()) << c.kind << " / " << c.name << ": " << firstDifference(a, b);
        else if (agree != a.size())
            std::printf("  %-10s %-40s %6.2f%% agree\n", c.kind.c_str(), c.name.c_str(), 100.0 * agree / a.size());
    }
    std::printf("Agreement with Xvfb by request kind (pixels of %dx%d canvases, read in Z and XY format):\n",
                kCanvas, kCanvas);
    for (const auto &[kind, t] : byKind)
        std::printf("  %-12s %8zu / %8zu  %7.3f%%%s\n", kind.c_str(), t.agree, t.total, 100.0 * t.agree / t.total,
                    mustAgree(kind) ? "  (must be exact)" : "");
}

}  // namespace
