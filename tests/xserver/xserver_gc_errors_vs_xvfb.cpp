// The errors and events of the GC, pixmap, drawing, image and text
// requests, as Xem8 and Debian's Xvfb at depth 8 report them for the same
// Xlib calls: error code, failing request and bad value; GraphicsExpose,
// NoExpose and Expose events with their rectangles.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/server_process.h"

namespace {

using em8::test::ServerProcess;

// Starts two servers, builds the same scene of window, pixmaps and GCs on each, then runs a table
// of small Xlib steps on both and compares the text each step leaves behind. The error handler has
// no argument for its output, so it writes through this pointer, which is set only while a case
// runs; errors raised at other times are dropped. A case's report holds its errors first and its
// events after them. The scene lives through all the cases, so a change a step makes to the shared
// GC reaches later ones.
std::vector<std::string> *caught = nullptr;

// Errors are compared by code and request; the bad value only for BadValue.
// Resource ids are chosen by the client library, which picks them in a
// different order on each server, and the value of other errors is unused.
int recordError(Display *, XErrorEvent *e) {
    std::ostringstream s;
    // The codes are unsigned chars, which a stream would print as characters without the casts.
    s << "error " << int(e->error_code) << " in request " << int(e->request_code) << "." << int(e->minor_code);
    if (e->error_code == BadValue) s << " value " << e->resourceid;
    if (caught) caught->push_back(s.str());
    // Xlib ignores the result. What matters is returning at all: its default handler ends the
    // process at the first error.
    return 0;
}

// The events a step left in the queue, described.
void takeEvents(Display *dpy, std::vector<std::string> &out) {
    // Requests are buffered and errors arrive asynchronously. The round trip brings in the replies
    // to all earlier requests, calling recordError on the way, and False keeps the queued events
    // for the loop below.
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        std::ostringstream s;
        if (ev.type == GraphicsExpose) {
            const XGraphicsExposeEvent &g = ev.xgraphicsexpose;
            s << "GraphicsExpose " << g.x << "," << g.y << " " << g.width << "x" << g.height << " count " << g.count
              << " major " << g.major_code;
        } else if (ev.type == NoExpose) {
            s << "NoExpose major " << ev.xnoexpose.major_code;
        } else if (ev.type == Expose) {
            const XExposeEvent &x = ev.xexpose;
            s << "Expose " << x.x << "," << x.y << " " << x.width << "x" << x.height << " count " << x.count;
        } else {
            s << "event " << ev.type;
        }
        out.push_back(s.str());
    }
}

struct Scene {
    Display *dpy;
    Window root;
    Window window;  // 100x80 at (20,20), mapped, Expose selected
    Pixmap pixmap;  // 64x64 depth 8
    Pixmap bitmap;  // 16x16 depth 1
    GC gc;          // for depth 8
    GC bitmapGC;    // for depth 1
    // An XFreeGC within the step would add a second error to the report when the server had
    // refused the GC.
    std::vector<GC> made;  // the cases' GCs, freed with the scene

    // Keeps a case's GC (refused by the server or not: Xlib holds a
    // record either way) for the scene's end.
    void keep(GC g) { made.push_back(g); }
};

using Step = std::function<void(Scene &)>;

struct Case {
    std::string name;
    Step step;
    // Checked against Xvfb's report alone; Xem8's is then compared with Xvfb's.
    bool quiet = false;  // no error and no event expected
};

// The order counts: steps run one after another on a single scene per server, and some put back
// what they changed in its GC.
std::vector<Case> cases() {
    return {
        {"CreateGC bad function", [](Scene &s) {
             XGCValues v{};
             // The sixteen functions run from GXclear, 0, to GXset, 15, so 16 is the first value
             // out of range.
             v.function = 16;
             s.keep(XCreateGC(s.dpy, s.pixmap, GCFunction, &v));
         }},
        {"CreateGC bad line style, cap, join, fill, rule, arc mode",
         [](Scene &s) {
             // One request per component, because a request reports a single error. All six fields
             // hold 7, which is past the end of each range, but only the field named by the mask
             // is sent.
             for (unsigned long bit : {GCLineStyle, GCCapStyle, GCJoinStyle, GCFillStyle, GCFillRule, GCArcMode}) {
                 XGCValues v{};
                 v.line_style = v.cap_style = v.join_style = v.fill_style = v.fill_rule = v.arc_mode = 7;
                 s.keep(XCreateGC(s.dpy, s.pixmap, bit, &v));
             }
         }},
        {"CreateGC bad subwindow mode and graphics exposures",
         [](Scene &s) {
             XGCValues v{};
             v.subwindow_mode = 2;
             v.graphics_exposures = 2;
             s.keep(XCreateGC(s.dpy, s.pixmap, GCSubwindowMode, &v));
             s.keep(XCreateGC(s.dpy, s.pixmap, GCGraphicsExposures, &v));
         }},
        {"CreateGC tile of another depth", [](Scene &s) {
             XGCValues v{};
             // A tile must have the GC's depth: this one has depth 1, the GC depth 8. Stipples and
             // clip masks must have depth 1 instead, which the next case breaks.
             v.tile = s.bitmap;
             s.keep(XCreateGC(s.dpy, s.pixmap, GCTile, &v));
         }},
        {"CreateGC stipple and clip mask of depth 8", [](Scene &s) {
             XGCValues v{};
             v.stipple = s.pixmap;
             v.clip_mask = s.pixmap;
             s.keep(XCreateGC(s.dpy, s.pixmap, GCStipple, &v));
             s.keep(XCreateGC(s.dpy, s.pixmap, GCClipMask, &v));
         }},
        {"CreateGC unknown pixmap and font", [](Scene &s) {
             XGCValues v{};
             v.tile = s.pixmap + 77;
             v.font = s.pixmap + 78;
             s.keep(XCreateGC(s.dpy, s.pixmap, GCTile, &v));
             s.keep(XCreateGC(s.dpy, s.pixmap, GCFont, &v));
         }},
        {"CreateGC on an unknown drawable", [](Scene &s) { s.keep(XCreateGC(s.dpy, s.pixmap + 99, 0, nullptr)); }},
        {"a valid GC created, changed, copied and freed", [](Scene &s) {
             XGCValues v{};
             v.foreground = 5;
             v.tile = s.pixmap;
             v.stipple = s.bitmap;
             v.clip_mask = s.bitmap;
             v.dashes = 3;
             GC g = XCreateGC(s.dpy, s.pixmap, GCForeground | GCTile | GCStipple | GCClipMask | GCDashList, &v);
             XSetLineAttributes(s.dpy, g, 3, LineDoubleDash, CapProjecting, JoinBevel);
             // GCLastBit is 22, so the mask is 2^23 - 1: all 23 components, from GCFunction to
             // GCArcMode, are copied over the shared GC.
             XCopyGC(s.dpy, g, (1ul << (GCLastBit + 1)) - 1, s.gc);
             XFreeGC(s.dpy, g);
             // Takes the copied clip mask out of the shared GC again. Other copied values, such as
             // foreground 5, stay.
             XSetClipMask(s.dpy, s.gc, None);
         }, true},
        {"CopyGC between depths", [](Scene &s) { XCopyGC(s.dpy, s.gc, GCForeground, s.bitmapGC); }},
        {"SetDashes with a zero dash", [](Scene &s) {
             char dashes[] = {3, 0};
             XSetDashes(s.dpy, s.gc, 0, dashes, 2);
         }},
        {"SetClipRectangles in a wrong order", [](Scene &s) {
             // YSorted wants y never to decrease, and here 10 is followed by 0.
             XRectangle r[] = {{0, 10, 5, 5}, {0, 0, 5, 5}};
             XSetClipRectangles(s.dpy, s.gc, 0, 0, r, 2, YSorted);
             // These cover rows 0-4 and 2-6. Bands that overlap must share y and height, so
             // YXBanded is wrong, while YXSorted holds because y goes from 0 to 2. That last call
             // therefore leaves its clip in the GC.
             XRectangle banded[] = {{0, 0, 5, 5}, {10, 2, 5, 5}};
             XSetClipRectangles(s.dpy, s.gc, 0, 0, banded, 2, YXBanded);
             XSetClipRectangles(s.dpy, s.gc, 0, 0, banded, 2, YXSorted);
         }},
        {"CreatePixmap of depth 3 and width 0", [](Scene &s) {
             XCreatePixmap(s.dpy, s.root, 8, 8, 3);
             XCreatePixmap(s.dpy, s.root, 0, 8, 8);
         }},
        {"FreePixmap of a GC id", [](Scene &s) { XFreePixmap(s.dpy, XGContextFromGC(s.gc)); }},
        {"drawing with a GC of another depth", [](Scene &s) {
             XFillRectangle(s.dpy, s.bitmap, s.gc, 0, 0, 4, 4);
             // Here the GC fits the destination; it is the source that has another depth.
             XCopyArea(s.dpy, s.bitmap, s.pixmap, s.gc, 0, 0, 4, 4, 0, 0);
         }},
        {"CopyPlane of a plane beyond the depth", [](Scene &s) {
             // A plane must be a single bit within the source's depth. Depth 1 has only plane 1,
             // so 2 is too high; the 3 below is within depth 8 but has two bits set.
             XCopyPlane(s.dpy, s.bitmap, s.pixmap, s.gc, 0, 0, 4, 4, 0, 0, 2);
             XCopyPlane(s.dpy, s.pixmap, s.pixmap, s.gc, 0, 0, 4, 4, 0, 0, 3);
         }},
        {"PutImage with a wrong depth and left pad", [](Scene &s) {
             char data[64 * 4] = {};
             XImage *img = XCreateImage(s.dpy, DefaultVisual(s.dpy, 0), 1, ZPixmap, 0, data, 8, 8, 32, 0);
             XPutImage(s.dpy, s.pixmap, s.gc, img, 0, 0, 0, 0, 8, 8);
             // XDestroyImage frees the data as heap memory, and this array is on the stack, so it
             // must be detached first.
             img->data = nullptr;
             XDestroyImage(img);
         }},
        {"GetImage outside a pixmap and the screen", [](Scene &s) {
             // Columns 60 to 67 are asked of a pixmap that ends at 63. XGetImage gives null on an
             // error, so there is an image to destroy only if the server answered.
             if (XImage *i = XGetImage(s.dpy, s.pixmap, 60, 0, 8, 8, AllPlanes, ZPixmap)) XDestroyImage(i);
             if (XImage *i = XGetImage(s.dpy, s.root, -1, 0, 8, 8, AllPlanes, ZPixmap)) XDestroyImage(i);
             if (XImage *i = XGetImage(s.dpy, s.window, 90, 0, 20, 8, AllPlanes, ZPixmap)) XDestroyImage(i);
         }},
        {"QueryBestSize of a tile on an unknown drawable", [](Scene &s) {
             unsigned w, h;
             XQueryBestSize(s.dpy, TileShape, s.pixmap + 99, 3, 3, &w, &h);
         }},
        {"text with an unknown font", [](Scene &s) {
             // A font other than None makes Xlib put a font shift into the text request itself, so
             // the bad id is met there and not in a ChangeGC.
             XTextItem items[] = {{const_cast<char *>("ab"), 2, 0, s.pixmap + 5}};
             XDrawText(s.dpy, s.pixmap, s.gc, 2, 10, items, 1);
         }},
        {"CopyArea inside a pixmap: NoExpose", [](Scene &s) {
             XCopyArea(s.dpy, s.pixmap, s.pixmap, s.gc, 0, 0, 10, 10, 5, 5);
         }},
        {"CopyArea from outside a pixmap: GraphicsExpose", [](Scene &s) {
             // The source spans x -5 to 24 and y 50 to 79, of which the pixmap has x from 0 and y
             // up to 63. Missing at the destination are the left 5 columns and the bottom 16 rows:
             // 5x14 at (10,10) and 30x16 at (10,24).
             XCopyArea(s.dpy, s.pixmap, s.pixmap, s.gc, -5, 50, 30, 30, 10, 10);
         }},
        {"CopyPlane from outside a pixmap", [](Scene &s) {
             // Only 8x8 of the 16x16 source exists, which leaves an L-shaped gap at the
             // destination.
             XCopyPlane(s.dpy, s.bitmap, s.pixmap, s.gc, 8, 8, 16, 16, 0, 0, 1);
         }},
        {"CopyArea from a window partly off its edge", [](Scene &s) {
             // The window is 100x80, so 20x20 of the source lies inside it and 10 columns and 10
             // rows are missing.
             XCopyArea(s.dpy, s.window, s.pixmap, s.gc, 80, 60, 30, 30, 0, 0);
         }},
        {"CopyArea with graphics exposures off", [](Scene &s) {
             XSetGraphicsExposures(s.dpy, s.gc, False);
             // The same copy that reports GraphicsExpose above; with the flag off, neither that
             // nor NoExpose is sent.
             XCopyArea(s.dpy, s.pixmap, s.pixmap, s.gc, -5, 50, 30, 30, 10, 10);
             XSetGraphicsExposures(s.dpy, s.gc, True);
         }, true},
        {"ClearArea with exposures", [](Scene &s) {
             // Height 0 means down to the window's bottom edge, 80 - 10 = 70 rows. The second area
             // starts at x 200, wholly outside the 100-wide window.
             XClearArea(s.dpy, s.window, 10, 10, 30, 0, True);
             XClearArea(s.dpy, s.window, 200, 10, 30, 5, True);
         }},
    };
}

struct Side {
    std::unique_ptr<ServerProcess> server;
    // Zeroed so that a null dpy tells the destructor that open never got a display.
    Scene scene{};

    bool open(const std::string &program, const std::vector<std::string> &args, std::string &error) {
        server = ServerProcess::start(program, args, error);
        if (!server) return false;
        Display *dpy = XOpenDisplay(server->displayName().c_str());
        if (!dpy) {
            error = "cannot open " + server->displayName();
            return false;
        }
        Scene &s = scene;
        s.dpy = dpy;
        s.root = DefaultRootWindow(dpy);
        s.window = XCreateSimpleWindow(dpy, s.root, 20, 20, 100, 80, 1, 0, 1);
        // Selected before mapping, so that the first Expose is sent and can be drained below;
        // otherwise it could not be told apart from a case's own events.
        XSelectInput(dpy, s.window, ExposureMask);
        XMapWindow(dpy, s.window);
        s.pixmap = XCreatePixmap(dpy, s.root, 64, 64, 8);
        s.bitmap = XCreatePixmap(dpy, s.root, 16, 16, 1);
        s.gc = XCreateGC(dpy, s.pixmap, 0, nullptr);
        s.bitmapGC = XCreateGC(dpy, s.bitmap, 0, nullptr);
        std::vector<std::string> ignored;
        takeEvents(dpy, ignored);  // the window's first exposure
        return true;
    }
    ~Side() {
        if (!scene.dpy) return;
        // Freeing a GC the server refused raises an error, which recordError drops because no case
        // is running. Xlib's own record is released either way.
        for (GC g : scene.made) XFreeGC(scene.dpy, g);
        XFreeGC(scene.dpy, scene.gc);
        XFreeGC(scene.dpy, scene.bitmapGC);
        // Closing the connection also makes the server release the window and pixmaps. This body
        // runs before the members are destroyed, so the server object still exists here.
        XCloseDisplay(scene.dpy);
    }

    std::vector<std::string> run(const Case &c) {
        std::vector<std::string> out;
        caught = &out;
        c.step(scene);
        // Must come before the pointer is cleared, since its XSync delivers the errors still on
        // their way. Clearing it then keeps later errors from writing into a vector that is gone.
        takeEvents(scene.dpy, out);
        caught = nullptr;
        return out;
    }
};

std::string joined(const std::vector<std::string> &lines) {
    std::string s;
    for (const auto &l : lines) s += "  " + l + "\n";
    return s;
}

TEST(XserverGCErrorsVsXvfb, ErrorsAndExposureEventsMatchARealEightBitServer) {
    if (em8::test::xvfbProgram().empty()) GTEST_SKIP() << "Xvfb is not installed";
    // Installed before any display is opened; the handler is global to the process and serves both
    // connections.
    XSetErrorHandler(recordError);
    std::string error;
    Side xem8, xvfb;
    ASSERT_TRUE(xem8.open(em8::test::xem8Program(), {"-screen", "0", "320x240"}, error)) << error;
    ASSERT_TRUE(xvfb.open(em8::test::xvfbProgram(), {"-screen", "0", "320x240x8"}, error)) << error;
    for (const Case &c : cases()) {
        // One side finishes before the other starts, as both record through the same pointer.
        const auto here = xem8.run(c), there = xvfb.run(c);
        // Without this, a case that provoked nothing on either server would pass as a match.
        EXPECT_EQ(there.empty(), c.quiet) << c.name << ": the reference's report";
        EXPECT_EQ(here, there) << c.name << "\nXem8:\n" << joined(here) << "Xvfb:\n" << joined(there);
    }
}

}  // namespace
