// Input as clients see it without a device: the keyboard and pointer
// tables and controls, the focus and its FocusIn/FocusOut, the pointer's
// start, warps with their crossing events, grabs and their statuses,
// passive-grab conflicts, selections between clients, SendEvent and
// cursors, compared line by line with Debian's Xvfb running the same
// requests.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <string>
#include <vector>

#include "support/server_process.h"
#include "support/transcript.h"

namespace {

using em8::test::Transcript;

// Runs one scenario on each server and compares the whole transcripts. The check for mustContain
// comes first, so two transcripts that are equal but empty or cut short do not pass, and Xem8 is
// still checked where there is no Xvfb to compare with. GTEST_SKIP returns from this function
// only, so nothing may follow the call in a test.
void expectSameOnBoth(void (*scenario)(Display *, Transcript &), const std::string &mustContain) {
    auto both = em8::test::runOnBoth("320x200", scenario);
    EXPECT_NE(both.xem8.find(mustContain), std::string::npos) << both.xem8;
    if (!both.haveXvfb) GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(both.xem8, both.xvfb);
}

// A second connection to the same server, recorded into the same transcript.
Display *secondClient(Display *d) { return XOpenDisplay(DisplayString(d)); }

// Reads every table and control first, while they are still as the server started, and only then
// changes them. The changes mix legal and illegal values, and a second client counts the notices
// at the end.
void deviceScenario(Display *d, Transcript &t) {
    int minKey = 0, maxKey = 0;
    XDisplayKeycodes(d, &minKey, &maxKey);
    t.line() << "keycodes " << minKey << "-" << maxKey << "\n";
    int per = 0;
    // The count takes in both ends, so for keycodes 8 to 255 it is 248. The keysyms come back row
    // by row, per of them for each keycode.
    KeySym *syms = XGetKeyboardMapping(d, static_cast<KeyCode>(minKey), maxKey - minKey + 1, &per);
    t.line() << "keysyms per keycode " << per << "\n";
    for (int k = 0; k <= maxKey - minKey; ++k) {
        t.line() << k + minKey << ":";
        for (int i = 0; i < per; ++i) t.line() << " " << std::hex << syms[k * per + i] << std::dec;
        t.line() << "\n";
    }
    XFree(syms);
    XModifierKeymap *mods = XGetModifierMapping(d);
    t.line() << "modifiers " << mods->max_keypermod << ":";
    // The map holds eight modifiers with max_keypermod keycodes each. The conversion to int prints
    // each keycode as a number, since KeyCode is a character type.
    for (int i = 0; i < 8 * mods->max_keypermod; ++i) t.line() << " " << int{mods->modifiermap[i]};
    t.line() << "\n";
    unsigned char map[32];
    const int buttons = XGetPointerMapping(d, map, 32);
    t.line() << "buttons " << buttons << "\n";
    XKeyboardState ks;
    XGetKeyboardControl(d, &ks);
    t.line() << "click " << ks.key_click_percent << " bell " << ks.bell_percent << "/" << ks.bell_pitch << "/"
             << ks.bell_duration << " leds " << ks.led_mask << " repeat " << ks.global_auto_repeat << " keys";
    // Plain char may be signed, so a byte with every bit set would print as -1 without the mask;
    // with it, 255.
    for (char c : ks.auto_repeats) t.line() << " " << (static_cast<int>(c) & 0xff);
    t.line() << "\n";
    int num = 0, den = 0, threshold = 0;
    XGetPointerControl(d, &num, &den, &threshold);
    t.line() << "acceleration " << num << "/" << den << " threshold " << threshold << "\n";
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    t.line() << "pointer " << rx << "," << ry << " mask " << mask << "\n";
    char keys[32];
    XQueryKeymap(d, keys);
    int down = 0;
    // Counts the bytes with a bit set, of 8 keys each; 0 means that no key is down.
    for (char k : keys) down += k != 0;
    t.line() << "keys down " << down << "\n";

    // Changes, their errors, and MappingNotify to every client.
    Display *other = secondClient(d);
    XSync(other, False);
    // One keycode with two keysyms is asked for, so the third entry is not sent. Keycode 7 lies
    // below 8, the lowest the protocol allows.
    KeySym two[] = {XK_a, XK_B, XK_c};
    XChangeKeyboardMapping(d, 7, 1, two, 1);
    t.check("ChangeKeyboardMapping below min");
    // The last keycode asked for would be 250 + 10 - 1 = 259, past the highest possible one, 255.
    XGetKeyboardMapping(d, 250, 10, &per);
    t.check("GetKeyboardMapping past max");
    unsigned char swapped[32];
    for (int i = 0; i < buttons; ++i) swapped[i] = map[i];
    // Swaps the first and the third button and keeps the length, which makes a legal map. The bad
    // maps below are made from this one.
    std::swap(swapped[0], swapped[2]);
    t.line() << "SetPointerMapping " << XSetPointerMapping(d, swapped, buttons) << "\n";
    t.check("SetPointerMapping");
    // The map must be as long as the one the server reports, so one entry fewer is an error even
    // though each entry is legal.
    XSetPointerMapping(d, swapped, buttons - 1);
    t.check("SetPointerMapping short");
    // Gives two buttons the same nonzero number, which the protocol forbids.
    swapped[1] = swapped[0];
    XSetPointerMapping(d, swapped, buttons);
    t.check("SetPointerMapping repeated");
    XFreeModifiermap(mods);
    // The one structure serves all the calls below. Xlib sends only the fields named by the mask,
    // so values left over from an earlier step, such as the bell percent of 101, do no harm later.
    XKeyboardControl kc{};
    kc.bell_percent = 101;
    XChangeKeyboardControl(d, KBBellPercent, &kc);
    t.check("bell percent 101");
    // A LED number without a mode is a BadMatch: the server is told which LED but not what to do
    // with it. The mode is added in the next call.
    kc.led = 3;
    XChangeKeyboardControl(d, KBLed, &kc);
    t.check("LED without a mode");
    kc.led_mode = LedModeOn;
    kc.bell_pitch = 880;
    // Minus one is legal here and asks for the default volume.
    kc.key_click_percent = -1;
    XChangeKeyboardControl(d, KBLed | KBLedMode | KBBellPitch | KBKeyClickPercent, &kc);
    t.check("LED 3 on, pitch 880");
    // Key 38 is bit 6 of byte 4 in the table of repeating keys, as 38 = 4 * 8 + 6, which is why
    // byte 4 is printed below.
    kc.key = 38;
    kc.auto_repeat_mode = AutoRepeatModeOff;
    XChangeKeyboardControl(d, KBKey | KBAutoRepeatMode, &kc);
    t.check("key 38 not repeating");
    XGetKeyboardControl(d, &ks);
    t.line() << "  leds " << ks.led_mask << " pitch " << ks.bell_pitch << " key 38 byte "
             << (static_cast<int>(ks.auto_repeats[4]) & 0xff) << "\n";
    // The volume runs from -100 to 100, so 101 is just outside and -100 just inside.
    XBell(d, 101);
    t.check("Bell 101");
    XBell(d, -100);
    t.check("Bell -100");
    XChangePointerControl(d, True, True, 3, 0, 2);
    t.check("ChangePointerControl denominator 0");
    // A threshold of -1 restores the default, while 5/2 is set as given; the read below shows
    // both.
    XChangePointerControl(d, True, True, 5, 2, -1);
    t.check("ChangePointerControl 5/2");
    XGetPointerControl(d, &num, &den, &threshold);
    t.line() << "  acceleration " << num << "/" << den << " threshold " << threshold << "\n";
    t.events();
    // The round trip on the second connection brings in every notice the server has sent it.
    // MappingNotify needs no selection, so that client has asked for nothing.
    XSync(other, False);
    int notices = 0;
    while (XPending(other)) {
        XEvent e;
        XNextEvent(other, &e);
        notices += e.type == MappingNotify;
    }
    t.line() << "other client's MappingNotify: " << notices << "\n";
    XCloseDisplay(other);
}

// The required line is the centre of the 320 by 200 screen with no button or modifier down.
TEST(XserverInput, DevicesAsOnXvfb) { expectSameOnBoth(deviceScenario, "pointer 160,100 mask 0"); }

// Keyboard and modifier mappings change for every client with a
// MappingNotify each, as the protocol says (Xvfb's keyboard extension
// reports them its own way to clients that use it).
TEST(XserverInput, KeyboardMappingChangesNotifyEveryClient) {
    std::string error;
    // Only Xem8 is started, because the expectations are the protocol's and there is no transcript
    // to compare.
    auto server = em8::test::ServerProcess::start(em8::test::xem8Program(), {"-screen", "0", "64x48"}, error);
    ASSERT_TRUE(server) << error;
    Display *d = XOpenDisplay(server->displayName().c_str());
    Display *other = XOpenDisplay(server->displayName().c_str());
    ASSERT_TRUE(d && other);
    XSync(other, False);
    KeySym three[] = {XK_a, XK_B, XK_c};
    // Three keysyms for one keycode, fewer than a row of the table holds.
    XChangeKeyboardMapping(d, 38, 3, three, 1);
    int per = 0;
    KeySym *syms = XGetKeyboardMapping(d, 38, 2, &per);
    // An assertion and not an expectation, because the indexes below rest on it: with 7 in a row,
    // syms[7] is the first keysym of keycode 39.
    ASSERT_EQ(per, 7);  // narrower rows are padded to the table's width
    // One keycode with three keysyms; the rest of its row is NoSymbol and
    // the next keycode keeps its own.
    EXPECT_EQ(syms[0], static_cast<KeySym>(XK_a));
    EXPECT_EQ(syms[1], static_cast<KeySym>(XK_B));
    EXPECT_EQ(syms[2], static_cast<KeySym>(XK_c));
    EXPECT_EQ(syms[3], 0u);
    EXPECT_EQ(syms[7], static_cast<KeySym>(XK_s));
    XFree(syms);
    XModifierKeymap *mods = XGetModifierMapping(d);
    // Sets the map just read, so nothing changes, yet a successful request must still send its
    // notice.
    EXPECT_EQ(XSetModifierMapping(d, mods), MappingSuccess);
    XFreeModifiermap(mods);
    // The order matters. The first round trip makes sure the server has carried out d's changes,
    // and the second then brings the notices they caused to the other client. The other way round,
    // the queue could be read too early.
    XSync(d, False);
    XSync(other, False);
    std::vector<int> requests;
    while (XPending(other)) {
        XEvent e;
        XNextEvent(other, &e);
        if (e.type == MappingNotify) requests.push_back(e.xmapping.request);
    }
    EXPECT_EQ(requests, (std::vector<int>{MappingKeyboard, MappingModifier}));
    XCloseDisplay(other);
    XCloseDisplay(d);
}

struct Tree {
    Window a, b, c, d;  // a > b > c; d beside a
};

// Builds the windows all the scenarios with a tree share. With no borders, they lie in root
// coordinates at 10,10 for a (200 by 150), 30,30 for b (100 by 100), 40,40 for c (30 by 30) and
// 250,10 for d (50 by 50). The same event mask goes on all four and on the root.
Tree makeTree(Display *dpy, Transcript &t, long mask) {
    const Window root = DefaultRootWindow(dpy);
    Tree w{};
    w.a = XCreateSimpleWindow(dpy, root, 10, 10, 200, 150, 0, 0, 0);
    w.b = XCreateSimpleWindow(dpy, w.a, 20, 20, 100, 100, 0, 0, 0);
    w.c = XCreateSimpleWindow(dpy, w.b, 10, 10, 30, 30, 0, 0, 0);
    w.d = XCreateSimpleWindow(dpy, root, 250, 10, 50, 50, 0, 0, 0);
    // Names are given before any event is taken, so the transcript can show a, b, c and d where
    // the two servers may have different ids.
    t.name(w.a, "a");
    t.name(w.b, "b");
    t.name(w.c, "c");
    t.name(w.d, "d");
    for (Window x : {root, w.a, w.b, w.c, w.d}) XSelectInput(dpy, x, mask);
    // The inner windows are mapped while a is still unmapped, so the whole tree becomes viewable
    // in one step when a is mapped.
    XMapSubwindows(dpy, w.a);
    XMapSubwindows(dpy, w.b);
    XMapWindow(dpy, w.a);
    XMapWindow(dpy, w.d);
    XSync(dpy, False);
    // The pointer starts at 160,100, inside a, so mapping can already cause events. They are taken
    // here and do not mix with those of the scenario's first step.
    t.events();
    return w;
}

// Walks the focus through the kinds of move the protocol tells apart, with the pointer resting in
// c so that events with the Pointer details are due as well. The errors and the loss of the focus
// window come after that.
void focusScenario(Display *dpy, Transcript &t) {
    const Tree w = makeTree(dpy, t, FocusChangeMask);
    XWarpPointer(dpy, 0, w.c, 0, 0, 0, 0, 5, 5);  // the pointer in c
    struct Step {
        const char *name;
        Window focus;
        int revert;
    };
    // Each step starts from where the one before it ended, so the order is part of the test: a to
    // c goes down the tree, c to b up, b to d across, and then PointerRoot and None are left and
    // entered. The same target appears twice where it is reached from another start.
    const Step steps[] = {
        {"a", w.a, RevertToParent},  {"c", w.c, RevertToParent}, {"b", w.b, RevertToParent},
        {"d", w.d, RevertToParent},  {"PointerRoot", PointerRoot, RevertToNone}, {"None", None, RevertToNone},
        {"c", w.c, RevertToParent},  {"PointerRoot", PointerRoot, RevertToNone}, {"b", w.b, RevertToPointerRoot},
    };
    for (const Step &s : steps) {
        XSetInputFocus(dpy, s.focus, s.revert, CurrentTime);
        t.check(std::string("SetInputFocus ") + s.name);
        t.events();
    }
    Window f = 0;
    int revert = 0;
    XGetInputFocus(dpy, &f, &revert);
    t.line() << "focus " << t.window(f) << " revert " << revert << "\n";
    // Errors: unviewable windows, bad revert-to, an old time (ignored).
    const Window hidden = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 5, 5, 0, 0, 0);
    // A window that was never mapped cannot take the focus: BadMatch.
    XSetInputFocus(dpy, hidden, RevertToNone, CurrentTime);
    t.check("SetInputFocus unmapped");
    XSetInputFocus(dpy, w.a, 7, CurrentTime);
    t.check("SetInputFocus revert-to 7");
    // Time 1 is earlier than the last focus change, so the request does nothing and raises no
    // error either.
    XSetInputFocus(dpy, w.a, RevertToNone, 1);
    t.check("SetInputFocus at time 1");
    t.events();
    // The focus window stops being viewable: back to the parent.
    XSetInputFocus(dpy, w.c, RevertToParent, CurrentTime);
    t.events();
    // Unmapping b takes c, the focus window, off the screen with it. Both b and c are then
    // unviewable, so the focus goes to the closest viewable ancestor, a, and the new revert-to is
    // None.
    XUnmapWindow(dpy, w.b);
    t.check("UnmapWindow b");
    t.events();
    XGetInputFocus(dpy, &f, &revert);
    t.line() << "focus " << t.window(f) << " revert " << revert << "\n";
}

// Detail 3 is Nonlinear, which c gets when the focus comes to it from None, so the line proves
// that the walk got as far as its seventh step.
TEST(XserverInput, FocusEventsAsOnXvfb) { expectSameOnBoth(focusScenario, "FocusIn c detail=3 mode=0"); }

// Selects crossings and motion on every window, then moves the pointer by warps alone. After each
// move the errors and events are recorded, so a difference can be traced to one step.
void pointerScenario(Display *dpy, Transcript &t) {
    const Tree w = makeTree(dpy, t, EnterWindowMask | LeaveWindowMask | PointerMotionMask);
    struct Warp {
        const char *name;
        Window to;
        int x, y;
    };
    // The points are chosen to land in one window exactly. In root coordinates, 80,80 in b is
    // 110,110, outside c; 305,190 is outside a and d; and 190,140 in a is 200,150, outside b. The
    // last point is far off the screen and must be held to its edge.
    const Warp warps[] = {
        {"into c", w.c, 5, 5},      {"up to b", w.b, 80, 80},      {"up to root", 0, 305, 190},
        {"into d", w.d, 10, 10},    {"across to c", w.c, 1, 1},    {"relative", 0, 0, 0},
        {"to a", w.a, 190, 140},    {"off the screen", 0, 5000, 5000},
    };
    for (const Warp &p : warps) {
        // Without a destination window the offset is added to the pointer's position, so 41,41
        // becomes 44,43. In the table 0 also stands for the root, so the step is told apart by its
        // name.
        if (std::string(p.name) == "relative") XWarpPointer(dpy, 0, 0, 0, 0, 0, 0, 3, 2);
        else XWarpPointer(dpy, 0, p.to ? p.to : DefaultRootWindow(dpy), 0, 0, 0, 0, p.x, p.y);
        t.check(std::string("WarpPointer ") + p.name);
        t.events();
    }
    // A source window that does not hold the pointer: no move.
    XWarpPointer(dpy, w.c, DefaultRootWindow(dpy), 0, 0, 0, 0, 1, 1);
    t.check("WarpPointer from c");
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // The pointer is outside a here, so there is no child to report, yet the position relative to
    // a is still given: 319,199 becomes 309,189.
    XQueryPointer(dpy, w.a, &root, &child, &rx, &ry, &wx, &wy, &mask);
    t.line() << "QueryPointer a: " << rx << "," << ry << " child " << t.window(child) << " rel " << wx << "," << wy
             << "\n";
    XWarpPointer(dpy, 0, w.c, 0, 0, 0, 0, 2, 2);
    // Now the pointer is at 42,42. The child reported is b, the direct child of a that holds the
    // pointer, and not c further down; the relative position is 32,32.
    XQueryPointer(dpy, w.a, &root, &child, &rx, &ry, &wx, &wy, &mask);
    t.line() << "QueryPointer a: " << rx << "," << ry << " child " << t.window(child) << " rel " << wx << "," << wy
             << "\n";
    t.events();
    // Mapping a window under the pointer moves the pointer into it.
    const Window e = XCreateSimpleWindow(dpy, w.c, 0, 0, 10, 10, 0, 0, 0);
    // The new window covers the first 10 by 10 pixels of c and the pointer is at 2,2 there, so
    // mapping it causes crossings although the pointer stays still.
    t.name(e, "e");
    XSelectInput(dpy, e, EnterWindowMask | LeaveWindowMask);
    XMapWindow(dpy, e);
    t.check("MapWindow e under the pointer");
    t.events();
    XUnmapWindow(dpy, e);
    t.check("UnmapWindow e");
    t.events();
    // The window is already unmapped and the pointer has left it, so destroying it is a step of
    // its own with no crossing due.
    XDestroyWindow(dpy, e);
    t.check("DestroyWindow e");
    t.events();
}

TEST(XserverInput, WarpsAndCrossingsAsOnXvfb) {
    // Detail 0 is Ancestor: the first warp enters c from a, where the pointer was at the start.
    expectSameOnBoth(pointerScenario, "EnterNotify c detail=0 mode=0");
}

// Takes active grabs first, then passive ones. Two clients compete for them, and because the grabs
// stay in force from step to step, moving a step changes the answers of those after it.
void grabScenario(Display *dpy, Transcript &t) {
    const Tree w = makeTree(dpy, t, EnterWindowMask | LeaveWindowMask | FocusChangeMask);
    // The pointer outside every window: no Pointer-detail focus events,
    // which Xvfb leaves out under grabs although the protocol lists them.
    XWarpPointer(dpy, 0, DefaultRootWindow(dpy), 0, 0, 0, 0, 305, 190);
    XSetInputFocus(dpy, w.b, RevertToParent, CurrentTime);
    t.events();
    Display *other = secondClient(dpy);
    const Window hidden = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 5, 5, 0, 0, 0);
    // The grab is an argument, so it has run and its reply is in before the lambda starts. It then
    // records the status, any error and the events, in that order.
    auto status = [&](const std::string &what, int s) {
        t.line() << what << ": status " << s << "\n";
        t.check(what);
        t.events();
    };
    // The pointer is outside d, so the grab itself causes crossing events, as if the pointer had
    // jumped into d.
    status("GrabPointer d", XGrabPointer(dpy, w.d, False, EnterWindowMask | LeaveWindowMask, GrabModeAsync,
                                         GrabModeAsync, None, None, CurrentTime));
    status("GrabPointer a by another client", XGrabPointer(other, w.a, False, 0, GrabModeAsync, GrabModeAsync,
                                                           None, None, CurrentTime));
    status("GrabKeyboard a", XGrabKeyboard(dpy, w.a, False, GrabModeAsync, GrabModeAsync, CurrentTime));
    status("GrabKeyboard by another client", XGrabKeyboard(other, w.a, False, GrabModeAsync, GrabModeAsync,
                                                           CurrentTime));
    // The focus moves while the keyboard is held by a grab on a, so its events carry the mode for
    // that, and the ungrab below has to return to c and not to b.
    XSetInputFocus(dpy, w.c, RevertToParent, CurrentTime);
    t.check("SetInputFocus c while grabbed");
    t.events();
    XUngrabKeyboard(dpy, CurrentTime);
    t.check("UngrabKeyboard");
    t.events();
    XUngrabPointer(dpy, CurrentTime);
    t.check("UngrabPointer");
    t.events();
    status("GrabPointer unmapped", XGrabPointer(dpy, hidden, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                                CurrentTime));
    status("GrabPointer confined to unmapped", XGrabPointer(dpy, w.a, False, 0, GrabModeAsync, GrabModeAsync,
                                                            hidden, None, CurrentTime));
    status("GrabPointer in the future", XGrabPointer(dpy, w.a, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                                     0x7fffffff));
    // A key mask is no legal pointer event mask. An error brings no reply, so there is no status
    // to print and only the error is checked; the same holds for the next call.
    XGrabPointer(dpy, w.a, False, KeyPressMask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    t.check("GrabPointer with a key mask");
    XGrabPointer(dpy, w.a, 2, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    t.check("GrabPointer owner-events 2");
    // The grabbing client goes: the grab with it.
    status("GrabPointer a by another client", XGrabPointer(other, w.a, False, 0, GrabModeSync, GrabModeAsync,
                                                           None, None, CurrentTime));
    // Two refusals could apply here, since the other client holds the pointer and has also frozen
    // it with its synchronous grab. The comparison settles which status wins.
    status("GrabPointer frozen by another client", XGrabPointer(dpy, w.d, False, 0, GrabModeAsync,
                                                                GrabModeAsync, None, None, CurrentTime));
    // Closing the connection ends the grab without an ungrab, and the next attempt shows that the
    // pointer is free again.
    XCloseDisplay(other);
    XSync(dpy, False);
    t.events();
    status("GrabPointer after the other left", XGrabPointer(dpy, w.d, False, 0, GrabModeAsync, GrabModeAsync,
                                                            None, None, CurrentTime));
    XUngrabPointer(dpy, CurrentTime);
    t.events();

    // Passive grabs: conflicts between clients are BadAccess.
    other = secondClient(dpy);
    XGrabButton(dpy, Button1, ShiftMask, w.a, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None);
    t.check("GrabButton 1 shift");
    // Any button with Shift includes button 1 with Shift, which the first client holds on the same
    // window, so the whole request is refused.
    XGrabButton(other, AnyButton, ShiftMask, w.a, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None);
    // Without this round trip the other client's request could still be in its buffer when the
    // error is checked for.
    XSync(other, False);
    t.check("other GrabButton any shift");
    // The same button again, but on b. Passive grabs conflict only on the same window, so this one
    // goes through.
    XGrabButton(other, Button1, AnyModifier, w.b, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None);
    XSync(other, False);
    t.check("other GrabButton on b");
    XGrabKey(dpy, 38, ControlMask, w.a, False, GrabModeAsync, GrabModeAsync);
    t.check("GrabKey 38 control");
    // Keycode 3 is below the lowest legal one, and in the next call 0x4000 is neither a modifier
    // bit nor AnyModifier.
    XGrabKey(dpy, 3, ControlMask, w.a, False, GrabModeAsync, GrabModeAsync);
    t.check("GrabKey 3");
    XGrabKey(dpy, 38, 0x4000, w.a, False, GrabModeAsync, GrabModeAsync);
    t.check("GrabKey bad modifiers");
    // Releases the button grabs on a only. The grab of key 38 with Control stays, and the second
    // client runs into it below.
    XUngrabButton(dpy, AnyButton, AnyModifier, w.a);
    t.check("UngrabButton");
    XCloseDisplay(other);
    other = secondClient(dpy);
    // A grab of every key with every modifier overlaps the one for key 38 with Control, so a
    // single conflict refuses all of it.
    XGrabKey(other, AnyKey, AnyModifier, w.a, False, GrabModeAsync, GrabModeAsync);
    XSync(other, False);
    t.check("other GrabKey any");
    XCloseDisplay(other);
    // The modes run from 0 to 7. AsyncBoth below is legal and simply does nothing when no device
    // is frozen.
    XAllowEvents(dpy, 9, CurrentTime);
    t.check("AllowEvents 9");
    XAllowEvents(dpy, AsyncBoth, CurrentTime);
    t.check("AllowEvents AsyncBoth");
}

TEST(XserverInput, GrabsAsOnXvfb) { expectSameOnBoth(grabScenario, "GrabPointer d: status 0"); }

// Passes one selection between two clients, recording the owner after each change, and then sends
// events by every route SendEvent has. None of the windows is mapped, which neither selections nor
// SendEvent needs.
void selectionScenario(Display *dpy, Transcript &t) {
    const Window root = DefaultRootWindow(dpy);
    const Window mine = XCreateSimpleWindow(dpy, root, 0, 0, 5, 5, 0, 0, 0);
    t.name(mine, "mine");
    Display *other = secondClient(dpy);
    const Window theirs = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 5, 5, 0, 0, 0);
    t.name(theirs, "theirs");
    // The two connections are not ordered against each other, so the window has to exist on the
    // server before the first client's requests and events can concern it.
    XSync(other, False);
    const Atom sel = XInternAtom(dpy, "EM8_SELECTION", False), target = XInternAtom(dpy, "EM8_TARGET", False),
               prop = XInternAtom(dpy, "EM8_PROP", False);
    auto owner = [&](const char *what) {
        t.line() << what << ": owner " << t.window(XGetSelectionOwner(dpy, sel)) << "\n";
    };
    owner("at first");
    // With no owner the server answers by itself: a SelectionNotify to the requestor with no
    // property, carrying the time 1234 from the request.
    XConvertSelection(dpy, sel, target, prop, mine, 1234);
    t.check("ConvertSelection without an owner");
    t.events();
    XSetSelectionOwner(dpy, sel, mine, CurrentTime);
    owner("mine owns");
    // Now the request must reach the owner, so it is the first client that gets a
    // SelectionRequest. The round trip on the other connection makes sure it has been sent before
    // the events are read.
    XConvertSelection(other, sel, target, prop, theirs, 99);
    XSync(other, False);
    t.events();
    // The selection changes hands, and the former owner is told with a SelectionClear.
    XSetSelectionOwner(other, sel, theirs, CurrentTime);
    XSync(other, False);
    owner("theirs owns");
    t.events();
    XSetSelectionOwner(dpy, sel, mine, 5);  // before the last change: nothing
    owner("an old time");
    // Uses another selection, so that the main one keeps its owner whatever comes of the bad
    // window.
    XSetSelectionOwner(dpy, XInternAtom(dpy, "EM8_OTHER", False), 0x7fffffff, CurrentTime);
    t.check("SetSelectionOwner of a bad window");
    XGetSelectionOwner(dpy, 0x7fffff);
    t.check("GetSelectionOwner of a bad atom");
    // The owner's window goes with its client, and the selection must then be without an owner.
    XCloseDisplay(other);
    XSync(dpy, False);
    owner("theirs left");

    // SendEvent: to the creator, propagated, through the focus, bad codes.
    const Window child = XCreateSimpleWindow(dpy, mine, 0, 0, 2, 2, 0, 0, 0);
    t.name(child, "child");
    // Only mine selects the structure events; child selects nothing. The next sends differ by this
    // alone.
    XSelectInput(dpy, mine, StructureNotifyMask);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = child;
    e.xclient.message_type = target;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 11;
    e.xclient.data.l[1] = -22;
    // With an empty mask the event goes to the client that created the window, whatever that
    // client has selected.
    XSendEvent(dpy, child, False, 0, &e);
    t.check("SendEvent to the creator");
    // The mask is not empty and nobody has selected these events on child, so without propagation
    // the event is dropped.
    XSendEvent(dpy, child, False, StructureNotifyMask, &e);
    t.check("SendEvent not propagated");
    // With propagation the search goes up from child to its parent, mine, where the selection is
    // found.
    XSendEvent(dpy, child, True, StructureNotifyMask, &e);
    t.check("SendEvent propagated");
    XSendEvent(dpy, PointerWindow, False, 0, &e);
    t.check("SendEvent to the pointer window");
    XSendEvent(dpy, InputFocus, True, SubstructureNotifyMask, &e);
    t.check("SendEvent to the focus");
    t.events();
    // Only the type changes from round to round. Core events run from 2 to 34, so 0 and 1 lie
    // below them and 35 just above; 64 is where the extensions' events begin, and 130 has the top
    // bit set, which marks a sent event.
    for (int code : {0, 1, 35, 64, 130}) {
        e.type = code;
        XSendEvent(dpy, child, False, 0, &e);
        t.check("SendEvent code " + std::to_string(code));
    }
    // Puts a legal type back, so that each of the two calls below has one fault only.
    e.type = ClientMessage;
    XSendEvent(dpy, child, 2, 0, &e);
    t.check("SendEvent propagate 2");
    // Bit 25 is the first one above the defined event masks.
    XSendEvent(dpy, child, False, 0x2000000, &e);
    t.check("SendEvent bad mask");
    t.events();
}

TEST(XserverInput, SelectionsAndSendEventAsOnXvfb) {
    expectSameOnBoth(selectionScenario, "SelectionRequest owner=mine requestor=theirs EM8_SELECTION");
}

// Creates, recolours and frees cursors with one fault at a time. The bitmaps are never drawn on,
// because only errors are recorded and not how a cursor looks.
void cursorScenario(Display *dpy, Transcript &t) {
    const Window root = DefaultRootWindow(dpy);
    const Pixmap bits = XCreatePixmap(dpy, root, 16, 16, 1), other = XCreatePixmap(dpy, root, 8, 8, 1),
                 deep = XCreatePixmap(dpy, root, 16, 16, 8);
    XColor fg{}, bg{};
    fg.red = 0xffff;
    Cursor c = XCreatePixmapCursor(dpy, bits, bits, &fg, &bg, 3, 4);
    t.check("CreatePixmapCursor");
    XRecolorCursor(dpy, c, &bg, &fg);
    t.check("RecolorCursor");
    XFreeCursor(dpy, c);
    t.check("FreeCursor");
    // The id is no longer in use after the first free, so the second one must be an error and not
    // a repeated release.
    XFreeCursor(dpy, c);
    t.check("FreeCursor again");
    // The mask is 8 by 8 against a source of 16 by 16, and the two must be the same size. In the
    // next call the source is 8 bits deep where only 1 is allowed.
    XCreatePixmapCursor(dpy, bits, other, &fg, &bg, 0, 0);
    t.check("CreatePixmapCursor mask of another size");
    XCreatePixmapCursor(dpy, deep, None, &fg, &bg, 0, 0);
    t.check("CreatePixmapCursor depth 8");
    // Uses 17 and not 16 for a source 16 wide, because the servers are known to differ on 16
    // itself, which has a test of its own below.
    XCreatePixmapCursor(dpy, bits, None, &fg, &bg, 17, 0);
    t.check("CreatePixmapCursor hot spot outside");
    c = XCreateFontCursor(dpy, XC_left_ptr);
    t.check("CreateFontCursor left_ptr");
    const Window w = XCreateSimpleWindow(dpy, root, 0, 0, 5, 5, 0, 0, 0);
    XDefineCursor(dpy, w, c);
    t.check("DefineCursor");
    Font f = XLoadFont(dpy, "cursor");
    XCreateGlyphCursor(dpy, f, f, 60000, 0, &fg, &bg);
    t.check("CreateGlyphCursor of a missing glyph");
    XCreateGlyphCursor(dpy, 0x7fffff, None, 0, 0, &fg, &bg);
    t.check("CreateGlyphCursor of a bad font");
    // A bad cursor is an error and leaves no grab behind, so the scenario can end here without an
    // ungrab.
    XGrabPointer(dpy, root, False, 0, GrabModeAsync, GrabModeAsync, None, 0x7fffff, CurrentTime);
    t.check("GrabPointer with a bad cursor");
}

TEST(XserverInput, CursorsAsOnXvfb) { expectSameOnBoth(cursorScenario, "CreateFontCursor left_ptr: ok"); }

// The hot spot must lie inside the source, as the protocol says (Xvfb also
// takes one on its right and bottom edges).
TEST(XserverInput, CursorHotSpotOnTheEdgeIsBadMatch) {
    std::string error;
    // Run on Xem8 alone, as the comparison with Xvfb would fail by design at the edge.
    auto server = em8::test::ServerProcess::start(em8::test::xem8Program(), {"-screen", "0", "64x48"}, error);
    ASSERT_TRUE(server) << error;
    Display *d = XOpenDisplay(server->displayName().c_str());
    ASSERT_NE(d, nullptr);
    Transcript t(d);
    const Pixmap bits = XCreatePixmap(d, DefaultRootWindow(d), 16, 16, 1);
    XColor fg{}, bg{};
    // The source is 16 by 16, so 15,15 is its last pixel and 16,0 the first position past its
    // right side. Together they pin the limit from both sides.
    XCreatePixmapCursor(d, bits, None, &fg, &bg, 15, 15);
    EXPECT_EQ(t.check("inside"), 0);
    XCreatePixmapCursor(d, bits, None, &fg, &bg, 16, 0);
    EXPECT_EQ(t.check("on the edge"), BadMatch);
    XCloseDisplay(d);
}

}  // namespace
