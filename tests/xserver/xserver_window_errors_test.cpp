// The errors of the window requests: code, bad value and opcode, case by
// case, the same from Xem8 and from an 8-bit Xvfb; and the replies of the
// window queries.
#include "xserver_window_scene.h"

#include <X11/Xlibint.h>
#include <X11/Xutil.h>

namespace {

using em8::test::Scene;
using em8::test::XErrorSeen;

// Provokes one protocol error per table entry and compares its code, opcode and, except for
// BadMatch, its bad value with the entry. runCase starts a new server for each entry, creates a
// window W, calls the entry's send and returns the error seen. The parameterised test does this
// with Xem8 and then, if Xvfb is installed, once more with that as the reference. A separate test
// at the end needs no table: it builds a small window tree and checks the replies to queries about
// it, before and after its parent window is mapped.
struct Case {
    const char *name;
    // Makes what it needs and sends the bad request; returns the value the
    // error must name (ignored for errors without one).
    unsigned long (*send)(Scene &s, Window w);
    int code;
    int major;
};

// Also passed as a pixmap, colormap and cursor, since X draws all resource ids from one number
// space.
constexpr unsigned long kNoWindow = 0x1ffff0;  // in no client's range that exists here

// Position and size are fixed and valid, so that only the arguments a case chooses can cause its
// error. A depth of 0 and a null visual both mean copy from the parent.
Window createIn(Scene &s, Window parent, int depth, unsigned cls, Visual *v, unsigned long mask,
                XSetWindowAttributes *a, unsigned bw = 0) {
    return XCreateWindow(s.dpy(), parent, 0, 0, 10, 10, bw, depth, cls, v, mask, a);
}

// The send functions are plain function pointers, so the lambdas cannot capture and must get
// everything from the scene and W. For BadMatch the returned value is not compared; elsewhere a 0
// is a real expectation, as in CreateZeroWidth, where the error must name the width 0.
const Case kCases[] = {
    {"CreateInMissingParent", [](Scene &s, Window) { createIn(s, kNoWindow, 0, CopyFromParent, nullptr, 0, nullptr); return kNoWindow; },
     BadWindow, X_CreateWindow},
    {"CreateWithTakenId",
     [](Scene &s, Window w) {
         // Xlib picks ids itself: send a raw CreateWindow naming w again.
         Display *dpy = s.dpy();
         xCreateWindowReq *req;
         // GetReq writes straight into the display's output buffer, so the lock must be held until
         // the last field is filled in.
         LockDisplay(dpy);
         GetReq(CreateWindow, req);
         req->depth = 0;
         req->wid = w;
         req->parent = DefaultRootWindow(s.dpy());
         req->width = req->height = 5;
         req->c_class = CopyFromParent;
         req->visual = CopyFromParent;
         // An empty mask means no value list follows, so the length GetReq has set for the bare
         // request stays right.
         req->mask = 0;
         UnlockDisplay(dpy);
         return w;
     },
     BadIDChoice, X_CreateWindow},
    {"CreateZeroWidth",
     [](Scene &s, Window) {
         XCreateWindow(s.dpy(), s.root(), 0, 0, 0, 5, 0, 0, InputOutput, CopyFromParent, 0, nullptr);
         return 0ul;
     },
     BadValue, X_CreateWindow},
    {"CreateBadClass", [](Scene &s, Window) { createIn(s, s.root(), 0, 3, nullptr, 0, nullptr); return 3ul; }, BadValue,
     X_CreateWindow},
    {"CreateDepth24", [](Scene &s, Window) { createIn(s, s.root(), 24, InputOutput, nullptr, 0, nullptr); return 0ul; },
     BadMatch, X_CreateWindow},
    {"InputOnlyWithBorder",
     [](Scene &s, Window) { createIn(s, s.root(), 0, InputOnly, nullptr, 0, nullptr, 2); return 0ul; }, BadMatch,
     X_CreateWindow},
    {"InputOnlyWithBackground",
     [](Scene &s, Window) {
         XSetWindowAttributes a{};
         createIn(s, s.root(), 0, InputOnly, nullptr, CWBackPixel, &a);
         return 0ul;
     },
     BadMatch, X_CreateWindow},
    {"InputOutputInInputOnly",
     [](Scene &s, Window) {
         // This window is valid; the error must come from the second call, which puts a window
         // with output inside one without.
         Window io = createIn(s, s.root(), 0, InputOnly, nullptr, 0, nullptr);
         createIn(s, io, 0, InputOutput, nullptr, 0, nullptr);
         return 0ul;
     },
     BadMatch, X_CreateWindow},
    {"OtherVisualWithoutColormap",
     [](Scene &s, Window) {
         XVisualInfo t{};
         t.c_class = StaticGray;
         int n = 0;
         XVisualInfo *vi = XGetVisualInfo(s.dpy(), VisualClassMask, &t, &n);
         // The new window would take its parent's colormap, which belongs to another visual. If no
         // StaticGray visual is found, the null asks for the parent's visual, the request becomes
         // valid and the case fails for want of an error.
         createIn(s, s.root(), 8, InputOutput, n ? vi[0].visual : nullptr, 0, nullptr);
         if (vi) XFree(vi);
         return 0ul;
     },
     BadMatch, X_CreateWindow},
    {"BadBitGravity",
     [](Scene &s, Window w) {
         XSetWindowAttributes a{};
         // Gravities run from 0 (ForgetGravity) to 10 (StaticGravity), so 11 is the first value
         // out of range.
         a.bit_gravity = 11;
         XChangeWindowAttributes(s.dpy(), w, CWBitGravity, &a);
         return 11ul;
     },
     BadValue, X_ChangeWindowAttributes},
    {"BadBackgroundPixmap",
     [](Scene &s, Window w) {
         XSetWindowBackgroundPixmap(s.dpy(), w, kNoWindow);
         return kNoWindow;
     },
     BadPixmap, X_ChangeWindowAttributes},
    {"BadColormap",
     [](Scene &s, Window w) {
         XSetWindowColormap(s.dpy(), w, kNoWindow);
         return kNoWindow;
     },
     BadColor, X_ChangeWindowAttributes},
    {"BadCursor",
     [](Scene &s, Window w) {
         XDefineCursor(s.dpy(), w, kNoWindow);
         return kNoWindow;
     },
     BadCursor, X_ChangeWindowAttributes},
    {"BadOverrideRedirect",
     [](Scene &s, Window w) {
         XSetWindowAttributes a{};
         // A BOOL on the wire may only be 0 or 1.
         a.override_redirect = 2;
         XChangeWindowAttributes(s.dpy(), w, CWOverrideRedirect, &a);
         return 2ul;
     },
     BadValue, X_ChangeWindowAttributes},
    {"AttributesOfNoWindow",
     [](Scene &s, Window) {
         XWindowAttributes a;
         XGetWindowAttributes(s.dpy(), kNoWindow, &a);
         return kNoWindow;
     },
     BadWindow, X_GetWindowAttributes},
    {"ReparentIntoItself",
     [](Scene &s, Window w) {
         // With W as the parent of this child, moving W into the child would close a loop in the
         // tree.
         Window child = createIn(s, w, 0, InputOutput, nullptr, 0, nullptr);
         XReparentWindow(s.dpy(), w, child, 0, 0);
         return 0ul;
     },
     BadMatch, X_ReparentWindow},
    {"ReparentTheRoot",
     [](Scene &s, Window w) {
         XReparentWindow(s.dpy(), s.root(), w, 0, 0);
         return 0ul;
     },
     BadMatch, X_ReparentWindow},
    {"ConfigureZeroHeight",
     [](Scene &s, Window w) {
         XResizeWindow(s.dpy(), w, 5, 0);
         return 0ul;
     },
     BadValue, X_ConfigureWindow},
    {"SiblingWithoutStackMode",
     [](Scene &s, Window w) {
         XWindowChanges ch{};
         // The sibling is a proper one, sharing the root as parent with W, so the absent stack
         // mode is the only thing wrong.
         ch.sibling = createIn(s, s.root(), 0, InputOutput, nullptr, 0, nullptr);
         XConfigureWindow(s.dpy(), w, CWSibling, &ch);
         return 0ul;
     },
     BadMatch, X_ConfigureWindow},
    {"SiblingNotASibling",
     [](Scene &s, Window w) {
         XWindowChanges ch{};
         // Here the stack mode is given and the window exists, but it is a child of W and not a
         // sibling.
         ch.sibling = createIn(s, w, 0, InputOutput, nullptr, 0, nullptr);
         ch.stack_mode = Above;
         XConfigureWindow(s.dpy(), w, CWSibling | CWStackMode, &ch);
         return 0ul;
     },
     BadMatch, X_ConfigureWindow},
    {"BadStackMode",
     [](Scene &s, Window w) {
         XWindowChanges ch{};
         // The modes run from 0 (Above) to 4 (Opposite), so 5 is the first that does not exist.
         ch.stack_mode = 5;
         XConfigureWindow(s.dpy(), w, CWStackMode, &ch);
         return 5ul;
     },
     BadValue, X_ConfigureWindow},
    {"InputOnlyBorderWidth",
     [](Scene &s, Window) {
         // Created with border 0, which an InputOnly window may have; only the later change to 1
         // is refused.
         Window io = createIn(s, s.root(), 0, InputOnly, nullptr, 0, nullptr);
         XSetWindowBorderWidth(s.dpy(), io, 1);
         return 0ul;
     },
     BadMatch, X_ConfigureWindow},
    {"BadCirculateDirection",
     [](Scene &s, Window w) {
         // Only 0 (RaiseLowest) and 1 (LowerHighest) are directions.
         XCirculateSubwindows(s.dpy(), w, 2);
         return 2ul;
     },
     BadValue, X_CirculateWindow},
    {"GeometryOfNothing",
     [](Scene &s, Window) {
         Window r;
         int x, y;
         unsigned wd, ht, bw, d;
         XGetGeometry(s.dpy(), kNoWindow, &r, &x, &y, &wd, &ht, &bw, &d);
         return kNoWindow;
     },
     BadDrawable, X_GetGeometry},
    {"TranslateFromNothing",
     [](Scene &s, Window w) {
         int x, y;
         Window child;
         XTranslateCoordinates(s.dpy(), kNoWindow, w, 0, 0, &x, &y, &child);
         return kNoWindow;
     },
     BadWindow, X_TranslateCoords},
};

class XserverWindowErrors : public testing::TestWithParam<Case> {};

// If the server does not start, an empty result comes back and value is left as it was. The scene
// is declared after the server and so is destroyed first, while the server still exists.
XErrorSeen runCase(bool xvfb, const Case &c, unsigned long &value) {
    auto server = em8::test::startServer(xvfb);
    if (!server) return {};
    Scene s(server->displayName(), 1);
    Window w = s.make("W", s.root(), 0, 0, 20, 20);
    // Called between the set-up of W and the request under test, so that the two are not mixed;
    // its result is not needed.
    s.error();
    value = c.send(s, w);
    return s.error();
}

TEST_P(XserverWindowErrors, CodeValueAndOpcode) {
    const Case &c = GetParam();
    unsigned long value = 0;
    const XErrorSeen e = runCase(false, c, value);
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.major, c.major);
    // In the X protocol a BadMatch error carries no bad value, so there is nothing to compare.
    if (c.code != BadMatch) {
        EXPECT_EQ(e.value, value);
    }
    if (em8::test::xvfbProgram().empty()) return;
    // value is filled in again here because a case may return an id, as CreateWithTakenId does,
    // and that belongs to this run's connection.
    const XErrorSeen ref = runCase(true, c, value);
    EXPECT_EQ(ref.code, c.code) << "Xvfb";
    if (c.code != BadMatch) {
        EXPECT_EQ(ref.value, value) << "Xvfb";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, XserverWindowErrors, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The queries, against the tree they describe.
TEST(XserverWindowQueries, GeometryTreeCoordinatesAndAttributes) {
    auto server = em8::test::startServer(false);
    ASSERT_TRUE(server);
    Scene s(server->displayName(), 1);
    Display *d = s.dpy();
    // The border of 3 enters the sums below: P's inside starts at 33, 43 on the root.
    Window p = s.make("P", s.root(), 30, 40, 200, 100, 3);
    Window a = s.make("A", p, 10, 10, 20, 20, 2);
    Window b = s.make("B", p, 15, 15, 20, 20, 0);
    // A and B are mapped while P is not, which the checks of map_state and of the child under a
    // point rely on.
    XMapWindow(d, a);
    XMapWindow(d, b);

    Window root, parent, *children = nullptr;
    unsigned n = 0;
    ASSERT_TRUE(XQueryTree(d, p, &root, &parent, &children, &n));
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(children[0], a);  // bottom to top
    EXPECT_EQ(children[1], b);
    EXPECT_EQ(parent, s.root());
    XFree(children);

    int x, y;
    unsigned w, h, bw, depth;
    ASSERT_TRUE(XGetGeometry(d, a, &root, &x, &y, &w, &h, &bw, &depth));
    EXPECT_EQ((std::vector<long>{x, y, w, h, bw, depth}), (std::vector<long>{10, 10, 20, 20, 2, 8}));
    Pixmap pm = XCreatePixmap(d, p, 7, 9, 1);
    if (XGetGeometry(d, pm, &root, &x, &y, &w, &h, &bw, &depth)) {  // once pixmaps exist
        EXPECT_EQ((std::vector<long>{x, y, w, h, bw, depth}), (std::vector<long>{0, 0, 7, 9, 0, 1}));
    }
    // Takes any error the pixmap steps raised, so the check at the end speaks for the requests
    // after this point.
    s.error();

    // Inside P at (16, 16): B is on top there; A's border at (12, 12).
    Window child = 0;
    // Root x is 30 + 3 + 16 = 49. Inside P, A with its borders covers 10 to 33 and B covers 15 to
    // 34, so both contain 16 and the stacking order decides.
    ASSERT_TRUE(XTranslateCoordinates(d, s.root(), p, 30 + 3 + 16, 40 + 3 + 16, &x, &y, &child));
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 16);
    EXPECT_EQ(child, b);
    // The way back adds P's corner and border: 12 + 3 + 30 = 45.
    XTranslateCoordinates(d, p, s.root(), 12, 12, &x, &y, &child);
    EXPECT_EQ(x, 45);
    EXPECT_EQ(child, 0u);  // P is not mapped yet

    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(d, a, &wa));
    EXPECT_EQ(wa.map_state, IsUnviewable);  // P is not mapped
    XMapWindow(d, p);
    XTranslateCoordinates(d, p, s.root(), 12, 12, &x, &y, &child);
    // The answer is the root's own child at that point, so it is P although A lies there too.
    EXPECT_EQ(child, p);
    XGetWindowAttributes(d, a, &wa);
    EXPECT_EQ(wa.map_state, IsViewable);
    EXPECT_EQ(wa.colormap, DefaultColormap(d, 0));
    EXPECT_TRUE(wa.map_installed);
    EXPECT_EQ(wa.visual->visualid, XVisualIDFromVisual(DefaultVisual(d, 0)));
    EXPECT_EQ(wa.win_gravity, NorthWestGravity);
    EXPECT_EQ(wa.bit_gravity, ForgetGravity);
    EXPECT_EQ(wa.c_class, InputOutput);
    // A window that is itself unmapped is IsUnmapped; IsUnviewable above meant a mapped window
    // under an unmapped ancestor.
    XUnmapWindow(d, a);
    XGetWindowAttributes(d, a, &wa);
    EXPECT_EQ(wa.map_state, IsUnmapped);
    EXPECT_EQ(s.error().code, 0);
}

}  // namespace
