// XTEST as scripting clients use it (libXtst, as xdotool calls it): fake
// motion (absolute, relative), buttons and keys with modifiers through
// the input core, their delay, CompareCursor, GrabControl and the errors,
// compared line by line with Debian's Xvfb running the same script.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>

#include <string>

#include "support/server_process.h"
#include "support/transcript.h"

namespace {

using em8::test::Transcript;

constexpr unsigned kShiftL = 50, kKeyA = 38;  // the evdev keycodes both servers use

void expectSameOnBoth(void (*scenario)(Display *, Transcript &), const std::string &mustContain) {
    auto both = em8::test::runOnBoth("320x200", scenario);
    EXPECT_NE(both.xem8.find(mustContain), std::string::npos) << both.xem8;
    if (!both.haveXvfb) GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(both.xem8, both.xvfb);
}

// Device events with their detail; time stamps as whether they go forward.
void deviceEvents(Display *d, Transcript &t, Time &last) {
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        const XKeyEvent &k = e.xkey;  // the device events share this layout
        const char *name = e.type == KeyPress        ? "KeyPress"
                           : e.type == KeyRelease    ? "KeyRelease"
                           : e.type == ButtonPress   ? "ButtonPress"
                           : e.type == ButtonRelease ? "ButtonRelease"
                           : e.type == MotionNotify  ? "MotionNotify"
                           : e.type == EnterNotify   ? "EnterNotify"
                           : e.type == LeaveNotify   ? "LeaveNotify"
                                                     : nullptr;
        if (!name) continue;
        t.line() << "  " << name << " " << t.window(k.window) << " child=" << t.window(k.subwindow) << " at "
                 << k.x_root << "," << k.y_root << " rel " << k.x << "," << k.y;
        if (e.type <= MotionNotify)
            t.line() << " state=" << k.state << " detail=" << (e.type == MotionNotify ? 0u : k.keycode);
        t.line() << (k.time >= last ? "" : " time went back") << "\n";
        last = k.time;
    }
}

// Two windows, the inner one inside the outer, selecting device events.
struct Windows {
    Window outer, inner;
};
Windows makeWindows(Display *d, Transcript &t) {
    const long mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | PointerMotionMask |
                      EnterWindowMask | LeaveWindowMask;
    Window outer = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 30, 120, 90, 0, 0, 0);
    Window inner = XCreateSimpleWindow(d, outer, 10, 10, 40, 30, 0, 0, 0);
    t.name(outer, "outer");
    t.name(inner, "inner");
    XSelectInput(d, outer, mask);
    XSelectInput(d, inner, mask & ~(KeyPressMask | KeyReleaseMask));  // keys propagate to outer
    XMapWindow(d, inner);
    XMapWindow(d, outer);
    XSync(d, False);
    return {outer, inner};
}

void fakeInputScenario(Display *d, Transcript &t) {
    int event = 0, error = 0, major = 0, minor = 0;
    t.line() << "XTEST " << XTestQueryExtension(d, &event, &error, &major, &minor) << " " << major << "." << minor
             << "\n";
    Windows w = makeWindows(d, t);
    Time last = 0;
    XTestFakeMotionEvent(d, 0, 25, 35, CurrentTime);  // into outer
    XTestFakeRelativeMotionEvent(d, 10, 10, CurrentTime);  // into inner
    t.line() << "motion\n";
    deviceEvents(d, t, last);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeRelativeMotionEvent(d, 2, 1, CurrentTime);  // dragging with button 1
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    t.line() << "buttons\n";
    deviceEvents(d, t, last);
    XTestFakeKeyEvent(d, kShiftL, True, CurrentTime);
    XTestFakeKeyEvent(d, kKeyA, True, CurrentTime);
    XTestFakeKeyEvent(d, kKeyA, False, CurrentTime);
    XTestFakeKeyEvent(d, kShiftL, False, CurrentTime);
    t.line() << "keys\n";
    deviceEvents(d, t, last);
    // Off the screen's edge: clamped; then back out to the root.
    XTestFakeMotionEvent(d, 0, 1000, -5, CurrentTime);
    XTestFakeMotionEvent(d, -1, 5, 5, CurrentTime);  // -1: the pointer's screen
    t.line() << "clamped and out\n";
    deviceEvents(d, t, last);
    (void)w;
}

// A delayed event comes no sooner than asked, and the client's next
// request waits for it.
void delayScenario(Display *d, Transcript &t) {
    makeWindows(d, t);
    Time last = 0;
    XTestFakeMotionEvent(d, 0, 25, 35, CurrentTime);
    deviceEvents(d, t, last);
    const Time before = last;
    XTestFakeMotionEvent(d, 0, 26, 36, 150);
    XTestFakeButtonEvent(d, 2, True, CurrentTime);
    XTestFakeButtonEvent(d, 2, False, CurrentTime);
    deviceEvents(d, t, last);
    t.line() << "delayed by at least 150 ms: " << (last - before >= 150 ? "yes" : "no") << "\n";
}

void errorScenario(Display *d, Transcript &t) {
    XTestFakeKeyEvent(d, 3, True, CurrentTime);
    t.check("key 3");
    XTestFakeButtonEvent(d, 0, True, CurrentTime);
    t.check("button 0");
    XTestFakeMotionEvent(d, 0, 5, 5, CurrentTime);
    t.check("motion");
}

void compareCursorScenario(Display *d, Transcript &t) {
    Windows w = makeWindows(d, t);
    Cursor hand = XCreateFontCursor(d, XC_hand2);
    t.line() << "no cursor vs None " << XTestCompareCursorWithWindow(d, w.outer, 0) << "\n";
    XDefineCursor(d, w.outer, hand);
    t.line() << "hand vs hand " << XTestCompareCursorWithWindow(d, w.outer, hand) << "\n";
    t.line() << "hand vs None " << XTestCompareCursorWithWindow(d, w.outer, 0) << "\n";
    XTestFakeMotionEvent(d, 0, 25, 35, CurrentTime);
    t.line() << "outer shows its cursor " << XTestCompareCurrentCursorWithWindow(d, w.outer) << "\n";
    XTestFakeMotionEvent(d, 0, 300, 190, CurrentTime);
    t.line() << "root shows it " << XTestCompareCurrentCursorWithWindow(d, w.outer) << "\n";
    t.check("compare");
}

// A passive grab of another client takes the button; an impervious client
// is served while another grabs the server.
void grabScenario(Display *d, Transcript &t) {
    Windows w = makeWindows(d, t);
    Display *other = XOpenDisplay(DisplayString(d));
    Transcript t2(other);
    t2.name(w.outer, "outer");
    t2.name(w.inner, "inner");
    XGrabButton(other, Button1, AnyModifier, w.outer, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                GrabModeAsync, 0, 0);
    XSync(other, False);
    Time last = 0;
    XTestFakeMotionEvent(d, 0, 25, 35, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    t.line() << "the grabbing client\n";
    XSync(d, False);
    Time lastOther = 0;
    deviceEvents(other, t, lastOther);
    t.line() << "the selecting client\n";
    deviceEvents(d, t, last);
    XTestGrabControl(d, True);
    XSync(d, False);
    XGrabServer(other);
    XSync(other, False);
    XTestFakeButtonEvent(d, 3, True, CurrentTime);
    XTestFakeButtonEvent(d, 3, False, CurrentTime);
    t.line() << "served through the server grab\n";
    deviceEvents(d, t, last);
    XUngrabServer(other);
    XCloseDisplay(other);
}

TEST(XserverXtest, FakeMotionButtonsAndKeysReachClientsAsOnXvfb) {
    expectSameOnBoth(fakeInputScenario, "KeyPress outer child=inner");
}
TEST(XserverXtest, DelayedInputWaitsAsOnXvfb) { expectSameOnBoth(delayScenario, "yes"); }
TEST(XserverXtest, BadKeycodesAndButtonsAsOnXvfb) { expectSameOnBoth(errorScenario, "key 3: error 2"); }
TEST(XserverXtest, CompareCursorAsOnXvfb) { expectSameOnBoth(compareCursorScenario, "hand vs hand 1"); }
TEST(XserverXtest, PassiveGrabsAndGrabControlAsOnXvfb) { expectSameOnBoth(grabScenario, "ButtonPress outer"); }

}  // namespace
