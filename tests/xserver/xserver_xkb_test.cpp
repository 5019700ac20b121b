// XKEYBOARD as Xlib and xdotool use it, compared line by line with Debian's
// Xvfb given the same requests and scripts: the keyboard map (symbols per
// level, what each key gives with Shift, Lock and Num Lock, the modifier
// map), the state through latches and locks, the events an xev-like
// client receives from xdotool with XLookupString's keysyms and text, and
// the pictures of xterm typed into and xcalc clicked.
// GoogleTest before Xlib: Xlib's None macro would break it.
#include <gtest/gtest.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "support/server_process.h"
#include "support/transcript.h"

namespace {

using em8::test::Transcript;

void expectSameOnBoth(void (*scenario)(Display *, Transcript &), const std::string &mustContain) {
    auto both = em8::test::runOnBoth("320x240", scenario);
    EXPECT_NE(both.xem8.find(mustContain), std::string::npos) << both.xem8;
    if (!both.haveXvfb) GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(both.xem8, both.xvfb);
}

bool haveXdotool() { return em8::test::runClient(":0", "command -v xdotool >/dev/null") == 0; }

void xdotool(Display *d, Transcript &t, const std::string &script) {
    t.line() << "xdotool " << script << ": " << em8::test::runClient(DisplayString(d), "xdotool " + script) << "\n";
}

// ---- the map ------------------------------------------------------------------

// Every key: its groups, the symbols of its first two levels, what
// XkbTranslateKeyCode makes of it with the modifiers typing uses, and its
// modifiers.  The keys with more levels (the function keys' console
// switches, the keypad operators', the third level of <>) have two here:
// the modifiers their types consume differ.
bool hasMoreLevels(int kc) {
    return kc == 63 || (kc >= 67 && kc <= 76) || kc == 82 || kc == 86 || (kc >= 94 && kc <= 96) || kc == 106;
}

void mapScenario(Display *d, Transcript &t) {
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    t.line() << "XKEYBOARD " << XkbQueryExtension(d, &opcode, &event, &error, &major, &minor) << " " << major << "."
             << minor << "\n";
    XkbDescPtr x = XkbGetMap(d, XkbAllClientInfoMask, XkbUseCoreKbd);
    ASSERT_NE(x, nullptr);
    t.line() << "keycodes " << int{x->min_key_code} << "-" << int{x->max_key_code} << " device " << x->device_spec
             << "\n";
    const unsigned kMods[] = {0, ShiftMask, LockMask, ShiftMask | LockMask, Mod2Mask, ShiftMask | Mod2Mask};
    for (int kc = x->min_key_code; kc <= x->max_key_code; ++kc) {
        const auto code = static_cast<KeyCode>(kc);
        t.line() << kc << ": groups " << XkbKeyNumGroups(x, kc) << " levels " << std::hex
                 << XkbKeycodeToKeysym(d, code, 0, 0) << " " << XkbKeycodeToKeysym(d, code, 0, 1) << " with";
        for (unsigned mods : kMods) {
            unsigned consumed = 0;
            KeySym sym = 0;
            XkbTranslateKeyCode(x, code, mods, &consumed, &sym);
            t.line() << " " << sym;
            if (!hasMoreLevels(kc)) t.line() << "/" << consumed;
        }
        t.line() << " modifiers " << int{x->map->modmap[kc]} << std::dec << "\n";
    }
    XkbFreeKeyboard(x, 0, True);
    // The core keymap as XKB-aware Xlib reads it.
    for (int kc : {24, 38, 50, 66, 79, 65})
        t.line() << "XLookupKeysym " << kc << " " << std::hex
                 << XkbKeycodeToKeysym(d, static_cast<KeyCode>(kc), 0, 0) << std::dec << "\n";
}

TEST(XkbTest, MapMatchesXvfb) { expectSameOnBoth(mapScenario, "38: groups 1 levels 61 41 with 61/3 41/3 41/3 61/3"); }

// ---- the state -------------------------------------------------------------------

void showState(Display *d, Transcript &t, const char *after) {
    XkbStateRec s{};
    XkbGetState(d, XkbUseCoreKbd, &s);
    t.line() << after << ": mods " << int{s.mods} << " base " << int{s.base_mods} << " latched " << int{s.latched_mods}
             << " locked " << int{s.locked_mods} << " group " << int{s.group} << " compat " << int{s.compat_state}
             << "\n";
}

// StateNotify as Xlib decodes it (the pointer's buttons aside: a real
// server reports them from each of its devices).
void stateEvents(Display *d, Transcript &t, int xkbEvent) {
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != xkbEvent) continue;
        const auto &s = reinterpret_cast<XkbEvent &>(e).state;
        if (s.xkb_type != XkbStateNotify) continue;
        t.line() << "  StateNotify mods " << s.mods << " base " << s.base_mods << " latched " << s.latched_mods
                 << " locked " << s.locked_mods << " changed " << std::hex << s.changed << std::dec << " key "
                 << int{s.keycode} << " event " << int{s.event_type} << " request " << int{s.req_major != 0} << "/"
                 << int{s.req_minor} << "\n";
    }
}

void stateScenario(Display *d, Transcript &t) {
    int event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    XkbQueryExtension(d, nullptr, &event, &error, &major, &minor);
    t.line() << "select " << XkbSelectEvents(d, XkbUseCoreKbd, XkbStateNotifyMask, XkbStateNotifyMask) << "\n";
    showState(d, t, "start");
    XkbLockModifiers(d, XkbUseCoreKbd, LockMask | Mod2Mask, LockMask);
    showState(d, t, "lock Lock");
    stateEvents(d, t, event);
    XkbLatchModifiers(d, XkbUseCoreKbd, ShiftMask, ShiftMask);
    showState(d, t, "latch Shift");
    stateEvents(d, t, event);
    XkbLockGroup(d, XkbUseCoreKbd, 1);  // one group: wraps to the first
    showState(d, t, "lock group 1");
    XkbLockModifiers(d, XkbUseCoreKbd, LockMask, 0);
    XkbLatchModifiers(d, XkbUseCoreKbd, ShiftMask, 0);
    showState(d, t, "unlocked");
    stateEvents(d, t, event);
    unsigned indicators = 0;
    XkbGetIndicatorState(d, XkbUseCoreKbd, &indicators);
    t.line() << "indicators " << indicators << "\n";
    XkbDescPtr x = XkbGetMap(d, 0, XkbUseCoreKbd);
    XkbGetControls(d, XkbAllControlsMask, x);
    const XkbControlsRec &c = *x->ctrls;
    t.line() << "controls groups " << int{c.num_groups} << " repeat " << c.repeat_delay << "/" << c.repeat_interval
             << " enabled " << std::hex << c.enabled_ctrls << std::dec << "\n";
    XkbSetAutoRepeatRate(d, XkbUseCoreKbd, 500, 30);
    unsigned delay = 0, interval = 0;
    XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval);
    t.line() << "repeat rate " << delay << "/" << interval << "\n";
    XkbGetIndicatorMap(d, 0x7, x);
    for (int i = 0; i < 3; ++i) {
        const XkbIndicatorMapRec &m = x->indicators->maps[i];
        t.line() << "indicator " << i << " which " << int{m.which_mods} << " mods " << int{m.mods.mask} << "\n";
    }
    XkbFreeKeyboard(x, 0, True);
    t.check("the state requests");
}

TEST(XkbTest, StateMatchesXvfb) { expectSameOnBoth(stateScenario, "lock Lock: mods 2 base 0 latched 0 locked 2"); }

// ---- events from xdotool ---------------------------------------------------------------

// Device events as xev shows them: keycode, state, the keysym and text of
// XLookupString, and whether time went forward.
void deviceEvents(Display *d, Transcript &t, int xkbEvent, Time &last) {
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == xkbEvent) {
            const auto &s = reinterpret_cast<XkbEvent &>(e).state;
            if (s.xkb_type == XkbStateNotify && s.event_type != ButtonPress && s.event_type != ButtonRelease)
                t.line() << "  StateNotify mods " << s.mods << " locked " << s.locked_mods << " key " << int{s.keycode}
                         << "\n";
            continue;
        }
        if (e.type < KeyPress || e.type > MotionNotify) continue;
        const XKeyEvent &k = e.xkey;
        const char *name[] = {"KeyPress", "KeyRelease", "ButtonPress", "ButtonRelease", "MotionNotify"};
        t.line() << "  " << name[e.type - KeyPress] << " " << t.window(k.window) << " at " << k.x << "," << k.y
                 << " state " << k.state << " detail " << (e.type == MotionNotify ? 0u : k.keycode);
        if (e.type == KeyPress || e.type == KeyRelease) {
            char text[16] = {};
            KeySym sym = 0;
            const int n = XLookupString(&e.xkey, text, sizeof text - 1, &sym, nullptr);
            t.line() << " keysym " << std::hex << sym << std::dec << " text";
            for (int i = 0; i < n; ++i) t.line() << " " << int{static_cast<unsigned char>(text[i])};
        }
        t.line() << (k.time >= last ? "" : " time went back") << "\n";
        last = k.time;
    }
}

void xdotoolScenario(Display *d, Transcript &t) {
    int event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    XkbQueryExtension(d, nullptr, &event, &error, &major, &minor);
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 20, 200, 150, 0, 0, 0);
    t.name(w, "xev");
    XSelectInput(d, w, KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    XkbSelectEvents(d, XkbUseCoreKbd, XkbStateNotifyMask, XkbStateNotifyMask);
    XMapWindow(d, w);
    XSync(d, False);
    Time last = 0;
    for (const char *script : {"mousemove 100 100 click 1", "type hello", "key shift+a", "key ctrl+c",
                               "type 'Hi, X!'", "key Caps_Lock a b Caps_Lock c", "key Num_Lock KP_7 Num_Lock KP_7",
                               "keydown a keydown a keyup a keyup a", "key alt+Tab BackSpace Return"}) {
        xdotool(d, t, script);
        deviceEvents(d, t, event, last);
    }
}

TEST(XkbTest, XdotoolEventsMatchXvfb) {
    if (!haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    expectSameOnBoth(xdotoolScenario, "KeyPress xev at 80,80 state 1 detail 38 keysym 41 text 65");
}

// ---- pictures of Debian's clients --------------------------------------------------

// The colours of an area of the root, as a string: pixel values differ
// between servers, colours do not.
std::string rootColours(Display *d, int width, int height) {
    XImage *image = XGetImage(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return "no image";
    std::map<unsigned long, std::string> colours;
    std::string s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            auto it = colours.find(p);
            if (it == colours.end()) {
                XColor c{};
                c.pixel = p;
                XQueryColor(d, DefaultColormap(d, DefaultScreen(d)), &c);
                it = colours.emplace(p, std::to_string(c.red >> 8) + "," + std::to_string(c.green >> 8) + "," +
                                            std::to_string(c.blue >> 8) + ";")
                         .first;
            }
            s += it->second;
        }
    XDestroyImage(image);
    return s;
}

// The root area once it stops changing (clients draw in their own time).
std::string settledColours(Display *d, int width, int height) {
    std::string before = rootColours(d, width, height);
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string now = rootColours(d, width, height);
        if (now == before) return now;
        before = std::move(now);
    }
    return before;
}

// Runs a client at the top left of the screen, waits for its window, runs
// the xdotool scripts and records whether the picture changed, then the
// picture itself (by its hash).
void clientPicture(Display *d, Transcript &t, const std::string &client, const std::string &name,
                   std::initializer_list<const char *> scripts) {
    const std::string display = DisplayString(d);
    const std::string pidFile = "/tmp/xkb-client-" + std::to_string(getpid()) + display.substr(1);
    em8::test::runClient(display, client + " >/dev/null 2>&1 & echo $! >" + pidFile);
    t.line() << "window " << em8::test::runClient(display, "xdotool search --sync --onlyvisible --name " + name + " >/dev/null")
             << "\n";
    const std::string start = settledColours(d, 240, 160);
    for (const char *script : scripts) xdotool(d, t, script);
    const std::string end = settledColours(d, 240, 160);
    t.line() << "changed " << (start != end) << " picture " << std::hash<std::string>{}(end) << "\n";
    em8::test::runClient(display, "kill $(cat " + pidFile + "); rm -f " + pidFile);
}

// Control-C reaches cat as a character (the terminal echoes ^C).
void xtermScenario(Display *d, Transcript &t) {
    clientPicture(d, t, "xterm -geometry 30x8+0+0 -fn fixed -T typed -e sh -c 'stty -isig; cat'", "typed",
                  {"mousemove 50 50", "type hello", "key shift+a", "key Return", "type 'X=1; y?'", "key ctrl+c"});
}

TEST(XkbTest, XtermTypedMatchesXvfb) {
    if (!haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    expectSameOnBoth(xtermScenario, "changed 1");
}

// xcalc's keys 1 + 2 = clicked, then 7 typed: its display shows the sum,
// then the digit.
void xcalcScenario(Display *d, Transcript &t) {
    clientPicture(d, t, "xcalc -geometry 240x160+0+0", "Calculator",
                  {"mousemove 72 148 click 1", "mousemove 216 148 click 1", "mousemove 120 148 click 1",
                   "mousemove 216 157 click 1", "mousemove 120 100 type 7"});
}

TEST(XkbTest, XcalcClickedMatchesXvfb) {
    if (!haveXdotool()) GTEST_SKIP() << "xdotool is not installed";
    if (em8::test::runClient(":0", "command -v xcalc >/dev/null") != 0) GTEST_SKIP() << "xcalc is not installed";
    expectSameOnBoth(xcalcScenario, "changed 1");
}

}  // namespace
