// The input-event core: the pointer's position and the window it is in,
// crossing events, and the delivery of button, key and motion events with
// propagation, grabs and focus.
#include <xcb/xproto.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "dispatch/input.h"
#include "dispatch/input_core.h"
#include "dispatch/keymap.h"
#include "dispatch/window_state.h"
#include "dispatch/xkb.h"
#include "dispatch/xserver.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// Turns pointer moves, buttons and keys into X events and picks the clients that get them. The
// public entry points pass their work to runOrQueue, which runs it at once or holds it while a
// device is frozen. Button and key events then update the device state, look for a passive grab,
// and go out through the active grab or by propagation up the tree. The tracked path remembers
// where the pointer was last reported, and crossings come from comparing it with the window there
// now. The position must be stored before events are built, because their fields are read from it.
struct PointerTrack {
    PointerPosition position;
    // The ids from the root down to the window the pointer was last
    // reported in: when that window goes, its closest ancestor still there
    // is where the pointer was.
    std::vector<uint32_t> path;
};

PointerTrack &track() {
    static PointerTrack t;
    return t;
}

// Device events that arrive while their device is frozen, in order.
std::deque<std::function<void()>> &queuedEvents() {
    static std::deque<std::function<void()>> q;
    return q;
}

// Into the caller's storage, which keeps its capacity: tracking the pointer
// after every request allocates nothing.
void storePathTo(WindowPtr pWin, std::vector<uint32_t> &ids) {
    ids.clear();
    for (WindowPtr w = pWin; w; w = w->parent) ids.push_back(w->drawable.id);
    std::reverse(ids.begin(), ids.end());
}

bool containsPoint(WindowPtr w, int x, int y) {
    const int bw = w->borderWidth;
    // The drawable's origin lies inside the border, and the far edges are exclusive: x 10, width
    // 20 and border 2 cover 8 to 31.
    return x >= w->drawable.x - bw && y >= w->drawable.y - bw && x < w->drawable.x + w->drawable.width + bw &&
           y < w->drawable.y + w->drawable.height + bw;
}

WindowPtr commonAncestor(WindowPtr a, WindowPtr b) {
    // The walk starts at a itself, so a is the answer when it equals b or contains it.
    for (WindowPtr w = a; w; w = w->parent)
        if (w == b || isAncestor(w, b)) return w;
    // Windows on different screens share no ancestor. windowsBetween takes the null as its upper
    // end and then runs up through the root.
    return nullptr;
}

WindowPtr focusRootFor(WindowPtr w) {
    const FocusState &f = focus();
    if (f.window == kFocusPointerRoot) return rootOf(w);
    // Null for focus None or a focus window that is gone; the caller then reports the window as
    // outside the focus.
    return focusWindow();
}

uint8_t pointerDetailFor(uint32_t mask, uint32_t clientMask) {
    return (mask & XCB_EVENT_MASK_POINTER_MOTION_HINT) && (clientMask & XCB_EVENT_MASK_POINTER_MOTION_HINT)
               ? XCB_MOTION_HINT
               : XCB_MOTION_NORMAL;
}

template <class E>
void fillPosition(E &e, const ByteOrder &o, WindowPtr eventWindow, WindowPtr source) {
    const PointerPosition p = pointerPosition();
    ScreenPtr pScreen = server::GetScreen(p.screen);
    const bool sameScreen = eventWindow->drawable.pScreen == pScreen;
    e.root = o(pScreen->root->drawable.id);
    e.event = o(eventWindow->drawable.id);
    // Names a child only when the source lies below the event window; an event on the source
    // itself carries 0.
    WindowPtr child = source ? childToward(eventWindow, source) : nullptr;
    e.child = o(child ? child->drawable.id : 0u);
    e.root_x = o(static_cast<int16_t>(p.x));
    e.root_y = o(static_cast<int16_t>(p.y));
    // Relative coordinates have no meaning on another screen, so they are sent as 0.
    e.event_x = o(static_cast<int16_t>(sameScreen ? p.x - eventWindow->drawable.x : 0));
    e.event_y = o(static_cast<int16_t>(sameScreen ? p.y - eventWindow->drawable.y : 0));
}

void sendCrossing(uint8_t type, WindowPtr w, uint8_t detail, uint8_t mode, WindowPtr childSource, uint32_t time) {
    const uint32_t mask = type == XCB_ENTER_NOTIFY ? XCB_EVENT_MASK_ENTER_WINDOW : XCB_EVENT_MASK_LEAVE_WINDOW;
    WindowPtr f = focusRootFor(w);
    // The focus covers its whole subtree. With PointerRoot the focus root is w's own root, so this
    // holds for any w.
    const bool inFocus = f && (f == w || isAncestor(f, w));
    const uint16_t state = inputState();
    const ActiveGrab &g = pointerDev().grab;
    auto build = [&](const ByteOrder &o, WindowPtr ev) {
        xcb_enter_notify_event_t e{};
        e.response_type = type;
        e.detail = detail;
        e.time = o(time);
        fillPosition(e, o, ev, childSource);
        e.state = o(state);
        e.mode = mode;
        const bool same = ev->drawable.pScreen == server::GetScreen(pointerPosition().screen);
        // Bit 0 is focus and bit 1 is same screen: a window on the pointer's screen but outside
        // the focus gives 2, and one with both gives 3.
        e.same_screen_focus = static_cast<uint8_t>((same ? 2 : 0) | (inFocus ? 1 : 0));
        return eventBytes(e);
    };
    // Without a grab, selection decides. Under a grab, the grabbing client gets the event where it
    // selects it if owner events are on, or else on the grab window if the grab's mask asks for
    // it. Other crossings are dropped.
    if (!g.client) {
        deliverToWindow(w, mask, build, nullptr);
    } else if (windowState(w).maskOf(g.client) & mask && g.ownerEvents) {
        deliverToWindow(w, mask, build, &g);
    } else if (w->drawable.id == g.window && (g.eventMask & mask)) {
        if (Client *c = xserver().client(g.client))
            deliverToClient(*c, [&](const ByteOrder &o) { return build(o, w); });
    }
}

// The protocol's order of crossing a from a to b: out() on the windows
// left, in() on those entered, with their details.
template <class Out, class In>
void walkCrossing(WindowPtr a, WindowPtr b, Out out, In in) {
    if (a == b) return;
    // Moving up. With root R holding A and A holding B, going from B to R leaves B (Ancestor),
    // leaves A (Virtual) and enters R (Inferior).
    if (isAncestor(b, a)) {
        out(a, XCB_NOTIFY_DETAIL_ANCESTOR);
        for (WindowPtr w : windowsBetween(a, b)) out(w, XCB_NOTIFY_DETAIL_VIRTUAL);
        in(b, XCB_NOTIFY_DETAIL_INFERIOR);
    } else if (isAncestor(a, b)) {
        out(a, XCB_NOTIFY_DETAIL_INFERIOR);
        auto down = windowsBetween(b, a);
        // windowsBetween lists from the bottom up, but windows are entered from the top down,
        // hence the reverse walk.
        for (auto it = down.rbegin(); it != down.rend(); ++it) in(*it, XCB_NOTIFY_DETAIL_VIRTUAL);
        in(b, XCB_NOTIFY_DETAIL_ANCESTOR);
    } else {
        // Moving across. If R holds A and C, A holds B and C holds D, going from B to D leaves B
        // (Nonlinear) and A (NonlinearVirtual), then enters C (NonlinearVirtual) and D
        // (Nonlinear). R, the common ancestor, gets nothing.
        WindowPtr c = commonAncestor(a, b);
        out(a, XCB_NOTIFY_DETAIL_NONLINEAR);
        for (WindowPtr w : windowsBetween(a, c)) out(w, XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL);
        auto down = windowsBetween(b, c);
        for (auto it = down.rbegin(); it != down.rend(); ++it) in(*it, XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL);
        in(b, XCB_NOTIFY_DETAIL_NONLINEAR);
    }
}

void crossing(WindowPtr a, WindowPtr b, uint8_t mode, uint32_t time) {
    // Leave events take their child from the side of a and Enter events from the side of b, so
    // each window passed through names its child on the way to that end.
    walkCrossing(
        a, b, [&](WindowPtr w, uint8_t d) { sendCrossing(XCB_LEAVE_NOTIFY, w, d, mode, a, time); },
        [&](WindowPtr w, uint8_t d) { sendCrossing(XCB_ENTER_NOTIFY, w, d, mode, b, time); });
}

// The window the pointer was last reported in, or its closest ancestor
// that is still there (gone: the window itself is not).
WindowPtr lastPointerWindow(bool &gone) {
    gone = false;
    const auto &path = track().path;
    // Searches from the deepest id upward. For the path 1, 5, 9 with 9 destroyed, it returns
    // window 5 and sets gone, as 5 was not the last entry.
    for (size_t i = path.size(); i-- > 0;) {
        if (WindowPtr w = windowById(path[i])) {
            gone = i + 1 != path.size();
            return w;
        }
        gone = true;
    }
    return nullptr;
}

// Crossing events from where the pointer was reported last to where it is.
void updatePointerWindow(uint8_t mode, uint32_t time) {
    bool gone = false;
    WindowPtr old = lastPointerWindow(gone);
    WindowPtr now = pointerWindow();
    if (!now) return;
    // The window that went can't be sent a Leave, so the ancestor now under the pointer gets just
    // an Enter, as if from an inferior.
    if (old && gone && old == now) {
        sendCrossing(XCB_ENTER_NOTIFY, now, XCB_NOTIFY_DETAIL_INFERIOR, mode, now, time);
    } else if (old && old != now) {
        crossing(old, now, mode, time);
    }
    // Stored even when no event was sent, since a reparent can change the ancestors while the
    // window stays the same.
    storePathTo(now, track().path);
}

bool frozen(const Device &d) { return d.frozenBy != 0; }

// After SyncPointer or SyncKeyboard the device freezes again at the next
// button or key event the grabbing client is sent.
void refreezeAfterEvent(Device &dev) {
    // Without a grab the request to freeze again stays pending and nothing is frozen.
    if (!dev.freezeAtNextEvent || !dev.grab.client) return;
    dev.freezeAtNextEvent = false;
    dev.frozenBy = dev.grab.client;
    // Marks the freeze as caused by an event, which allowEvents requires before it replays.
    dev.frozenByEvent = true;
}

// Reports a device event through an active grab: where the grabbing client
// would normally see it (owner events), else on the grab window.
void deliverGrabbed(const ActiveGrab &g, WindowPtr source, uint32_t mask, bool alwaysOnGrabWindow, WindowPtr stopAt,
                    const DeviceEventBuilder &build) {
    if (g.ownerEvents) {
        // Only the grabbing client's selections count here, so another client's selection on a
        // lower window doesn't end the search.
        if (WindowPtr t = propagationTarget(source, mask, stopAt, g.client)) {
            deliverToWindow(t, mask, build, &g);
            return;
        }
    }
    WindowPtr gw = windowById(g.window);
    // Reached when owner events are off or found no window. Key events set alwaysOnGrabWindow and
    // so skip the grab's event mask.
    if (!gw || !(alwaysOnGrabWindow || (g.eventMask & mask))) return;
    if (Client *c = xserver().client(g.client))
        deliverToClient(*c, [&](const ByteOrder &o) { return build(o, gw); });
}

DeviceEventBuilder deviceEvent(uint8_t type, uint8_t detail, uint32_t time, uint16_t state, WindowPtr source) {
    // Captures by copy, because the builder outlives this call's parameters. Key, button and
    // motion events share one wire layout, so the key struct serves for all three.
    return [=](const ByteOrder &o, WindowPtr ev) {
        xcb_key_press_event_t e{};
        e.response_type = type;
        e.detail = detail;
        e.time = o(time);
        fillPosition(e, o, ev, source);
        e.state = o(state);
        e.same_screen = ev->drawable.pScreen == server::GetScreen(pointerPosition().screen);
        return eventBytes(e);
    };
}

// The outermost passive grab from root down the path that the event
// activates.
const PassiveGrab *findPassiveGrab(const std::vector<WindowPtr> &path, bool keyboardGrab, uint8_t detail,
                                   uint16_t modifiers) {
    // The path runs from the root down, so an outer window's grab wins over an inner one's; within
    // a window the first in the list wins.
    for (WindowPtr w : path) {
        for (const PassiveGrab &g : passiveGrabs()) {
            if (g.keyboard != keyboardGrab || g.window != w->drawable.id) continue;
            if (g.detail != kAnyDetail && g.detail != detail) continue;
            // Modifiers must match exactly: a grab for Control (4) isn't activated while Lock (2)
            // is also on, as the state is then 6.
            if (g.modifiers != kAnyModifier && g.modifiers != modifiers) continue;
            if (g.grab.confineTo) {
                WindowPtr c = windowById(g.grab.confineTo);
                // A grab that can't confine the pointer is passed over, and the search goes on.
                if (!c || !c->viewable) continue;
            }
            // Points into the passive grab list, so it holds only until that list changes; callers
            // copy the grab before activating it.
            return &g;
        }
    }
    return nullptr;
}

std::vector<WindowPtr> rootDownTo(WindowPtr w) {
    std::vector<WindowPtr> v;
    for (; w; w = w->parent) v.push_back(w);
    std::reverse(v.begin(), v.end());
    return v;
}

void buttonEvent(int physical, bool down, uint32_t time) {
    PointerState &p = pointerDevice();
    if (physical < 1 || physical > static_cast<int>(p.buttonMap.size())) return;
    // The map is indexed from physical button 1; everything below uses the logical button it
    // yields.
    const uint8_t button = p.buttonMap[static_cast<size_t>(physical - 1)];
    if (button == 0) return;  // disabled by the mapping
    const uint16_t bit = static_cast<uint16_t>(1u << (button % 16));
    // A press of a button already down, or a release of one already up, changes nothing.
    if (down == bool(p.buttonsDown & bit)) return;
    // Read before buttonsDown changes, since X events report the state just before the event.
    const uint16_t state = inputState();
    // Only the first button to go down may activate a passive grab.
    const bool noneDown = p.buttonsDown == 0;
    if (down) p.buttonsDown |= bit;
    else p.buttonsDown &= static_cast<uint16_t>(~bit);
    WindowPtr source = pointerWindow();
    if (!source) return;
    const uint8_t type = down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
    const uint32_t mask = down ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
    auto build = deviceEvent(type, button, time, state, source);
    Device &dev = pointerDev();
    if (down && !dev.grab.client && noneDown) {
        // The low byte holds the modifiers; the button bits above it must not take part in the
        // match.
        if (const PassiveGrab *g = findPassiveGrab(rootDownTo(source), false, button, state & 0xff)) {
            // A copy, so that the event's own fields don't alter the stored passive grab.
            ActiveGrab grab = g->grab;
            grab.fromEvent = true;
            grab.detail = button;
            activatePointerGrab(grab, time);
            applyGrabFreezes(grab.client, grab);
            // Set after applyGrabFreezes, which decides whether the device is frozen and may thaw
            // it, clearing this flag. The press itself is still delivered below.
            dev.frozenByEvent = frozen(dev);
        }
    }
    if (dev.grab.client) {
        deliverGrabbed(dev.grab, source, mask, false, nullptr, build);
        refreezeAfterEvent(dev);
    } else if (WindowPtr target = propagationTarget(source, mask, nullptr)) {
        deliverToWindow(target, mask, build, nullptr);
        if (down) {
            // The client selecting ButtonPress there grabs the pointer until
            // every button is up.
            for (const EventSelection &s : windowState(target).selections) {
                if (!(s.mask & XCB_EVENT_MASK_BUTTON_PRESS)) continue;
                ActiveGrab grab;
                grab.client = s.client;
                grab.window = target->drawable.id;
                grab.ownerEvents = s.mask & XCB_EVENT_MASK_OWNER_GRAB_BUTTON;
                grab.eventMask = s.mask;
                grab.fromEvent = true;
                grab.automatic = true;
                grab.detail = button;
                // The grab's modes keep their Async defaults, so no freezes have to be applied.
                activatePointerGrab(grab, time);
                break;
            }
        }
    }
    // Comes after delivery, so the grabbing client still sees the last release. A grab that was
    // not started by an event stays.
    if (!down && dev.grab.client && dev.grab.fromEvent && p.buttonsDown == 0) releasePointerGrab();
}

void keyEvent(uint8_t keycode, bool down, uint32_t time) {
    KeyboardState &k = keyboard();
    if (keycode < kMinKeycode) return;
    const auto bit = static_cast<uint8_t>(1u << (keycode % 8));
    const uint16_t state = inputState();
    // The key map is updated before the early returns below, so it stays right when no window gets
    // the event. Keycode 38 is byte 4, bit 6.
    if (down) k.down[keycode / 8] |= bit;
    else k.down[keycode / 8] &= static_cast<uint8_t>(~bit);
    const FocusState &f = focus();
    Device &dev = keyboardDev();
    WindowPtr pointerWin = pointerWindow();
    WindowPtr focusWin = focusWindow();
    // With focus None, keys are dropped unless a grab can take them.
    if (f.window == kFocusNone && !dev.grab.client) return;
    if (f.window != kFocusPointerRoot && f.window != kFocusNone && !focusWin) return;
    // Key events start at the pointer's window when it is inside the focus
    // window, else at the focus window, and never propagate above it.
    WindowPtr source = pointerWin;
    // For PointerRoot focusWin is null, and the source stays the pointer's window.
    if (focusWin && !(pointerWin == focusWin || isAncestor(focusWin, pointerWin))) source = focusWin;
    if (!source) return;
    const uint8_t type = down ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    const uint32_t mask = down ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    auto build = deviceEvent(type, keycode, time, state, source);
    if (down && !dev.grab.client) {
        std::vector<WindowPtr> path = rootDownTo(focusWin ? focusWin : rootOf(source));
        if (focusWin && isAncestor(focusWin, pointerWin)) {
            // These come from the bottom up and are inserted reversed to keep the path root first.
            // With root R, focus F, then C and the pointer's window P below it, the path is R, F,
            // C, P.
            auto below = windowsBetween(pointerWin, focusWin);
            path.insert(path.end(), below.rbegin(), below.rend());
            path.push_back(pointerWin);
        }
        if (const PassiveGrab *g = findPassiveGrab(path, true, keycode, state & 0xff)) {
            ActiveGrab grab = g->grab;
            grab.fromEvent = true;
            grab.detail = keycode;
            activateKeyboardGrab(grab, time);
            applyGrabFreezes(grab.client, grab);
            dev.frozenByEvent = frozen(dev);
        }
    }
    if (dev.grab.client) {
        // The focus window is passed as the limit, so the owner-events search doesn't climb above
        // it.
        deliverGrabbed(dev.grab, source, mask, true, focusWin, build);
        refreezeAfterEvent(dev);
    } else if (WindowPtr target = propagationTarget(source, mask, focusWin)) {
        deliverToWindow(target, mask, build, nullptr);
    }
    // Only the key that activated the grab ends it; releasing another key leaves it in place.
    if (!down && dev.grab.client && dev.grab.fromEvent && dev.grab.detail == keycode) releaseKeyboardGrab();
}

void motionEvent(uint32_t time) {
    WindowPtr source = pointerWindow();
    if (!source) return;
    uint32_t mask = XCB_EVENT_MASK_POINTER_MOTION;
    const uint16_t buttons = pointerDevice().buttonsDown;
    // With buttons 1 and 3 down, the mask holds PointerMotion, ButtonMotion, Button1Motion and
    // Button3Motion; selecting one of them is enough.
    if (buttons) mask |= XCB_EVENT_MASK_BUTTON_MOTION;
    for (int b = 1; b <= 5; ++b)
        if (buttons & (1u << b)) mask |= XCB_EVENT_MASK_BUTTON_1_MOTION << (b - 1);
    const uint16_t state = inputState();
    auto base = deviceEvent(XCB_MOTION_NOTIFY, XCB_MOTION_NORMAL, time, state, source);
    const Device &dev = pointerDev();
    auto build = [&](const ByteOrder &o, WindowPtr ev) {
        EventBytes e = base(o, ev);
        uint32_t clientMask = dev.grab.client ? dev.grab.eventMask : windowState(ev).allMasks();
        // Byte 1 of an X event is its detail. It is set here since the hint depends on who
        // receives the event, which base() doesn't know.
        e[1] = pointerDetailFor(XCB_EVENT_MASK_POINTER_MOTION_HINT, clientMask);
        return e;
    };
    if (dev.grab.client) deliverGrabbed(dev.grab, source, mask, false, nullptr, build);
    else if (WindowPtr target = propagationTarget(source, mask, nullptr)) deliverToWindow(target, mask, build, nullptr);
}

// Runs a device event now, or queues it while its device is frozen.
void runOrQueue(const Device &dev, std::function<void()> event) {
    // An event also waits when its own device is thawed but others are queued; otherwise a key
    // could overtake an earlier button press.
    if (frozen(dev) || !queuedEvents().empty()) queuedEvents().push_back(std::move(event));
    else event();
}

}  // namespace

// ---- the window tree ----------------------------------------------------

WindowPtr windowById(uint32_t id) {
    auto r = server::LookupResource(id);
    return r && r->type == RT_WINDOW ? static_cast<WindowPtr>(r->value) : nullptr;
}

std::vector<WindowPtr> windowsBetween(WindowPtr low, WindowPtr high) {
    std::vector<WindowPtr> v;
    // Also stops past the root when high is not above low.
    for (WindowPtr w = low->parent; w && w != high; w = w->parent) v.push_back(w);
    return v;
}

bool isAncestor(WindowPtr a, WindowPtr b) {
    if (!a || !b) return false;
    for (WindowPtr w = b->parent; w; w = w->parent)
        if (w == a) return true;
    return false;
}

WindowPtr rootOf(WindowPtr pWin) {
    while (pWin && pWin->parent) pWin = pWin->parent;
    return pWin;
}

WindowPtr childToward(WindowPtr ancestor, WindowPtr pWin) {
    for (WindowPtr w = pWin; w; w = w->parent)
        if (w->parent == ancestor) return w;
    return nullptr;
}

WindowPtr windowAt(ScreenPtr pScreen, int x, int y) {
    WindowPtr w = pScreen->root;
    for (;;) {
        WindowPtr hit = nullptr;
        for (WindowPtr c = w->firstChild; c; c = c->nextSib)  // top of the stack first
            if (c->viewable && containsPoint(c, x, y)) {
                hit = c;
                break;
            }
        if (!hit) return w;
        w = hit;
    }
}

// ---- the pointer ----------------------------------------------------------

PointerPosition pointerPosition() { return track().position; }

WindowPtr pointerWindow() {
    const PointerPosition p = track().position;
    ScreenPtr pScreen = server::GetScreen(p.screen);
    return pScreen ? windowAt(pScreen, p.x, p.y) : nullptr;
}

uint16_t inputState() {
    uint16_t buttons = 0;
    for (int b = 1; b <= 5; ++b)
        if (pointerDevice().buttonsDown & (1u << b)) buttons |= static_cast<uint16_t>(XCB_BUTTON_MASK_1 << (b - 1));
    return static_cast<uint16_t>(keyboard().modifierState() | buttons);
}

void movePointer(int screen, int x, int y, uint32_t time) {
    runOrQueue(pointerDev(), [=] {
        ScreenPtr pScreen = server::GetScreen(screen);
        if (!pScreen) return;
        // The last valid coordinate is one less than the size: x 2000 on a screen 1920 wide
        // becomes 1919.
        int nx = std::clamp(x, 0, pScreen->width - 1), ny = std::clamp(y, 0, pScreen->height - 1);
        // Looked up when the move runs, so a queued move obeys the grab in force then. The confine
        // window's border is outside the allowed area.
        if (WindowPtr c = pointerDev().grab.client ? windowById(pointerDev().grab.confineTo) : nullptr) {
            nx = std::clamp(nx, int{c->drawable.x}, c->drawable.x + c->drawable.width - 1);
            ny = std::clamp(ny, int{c->drawable.y}, c->drawable.y + c->drawable.height - 1);
        }
        PointerPosition &p = track().position;
        // Compared before the position is overwritten on the next line.
        const bool moved = p.screen != screen || p.x != nx || p.y != ny;
        p = {screen, nx, ny};
        // Needs the new position, which pointerWindow reads. Crossings go out before the motion,
        // and are checked even if the pointer did not move.
        updatePointerWindow(XCB_NOTIFY_MODE_NORMAL, time);
        if (moved) motionEvent(time);
    });
}

void pressButton(int button, bool down, uint32_t time) {
    runOrQueue(pointerDev(), [=] {
        buttonEvent(button, down, time);
        // Gets the physical button, not the mapped one, and runs even when buttonEvent returned
        // early.
        xkbButtonChanged(static_cast<uint8_t>(button), down, time);
    });
}

void pressKey(uint8_t keycode, bool down, uint32_t time) {
    // The check sits inside the queued work, so it sees the key state left by the events queued
    // before it.
    runOrQueue(keyboardDev(), [=] {
        // Pressing a key that is down, or releasing one that is up, does
        // nothing (the keyboard's own repeats come as release and press).
        if (keycode < kMinKeycode || keyboard().isDown(keycode) == down) return;
        keyEvent(keycode, down, time);
        xkbKeyChanged(keycode, down, time);
    });
}

// Runs what was queued while a device was frozen, up to the next freeze.
void replayQueuedEvents() {
    auto &q = queuedEvents();
    // Tested again before each event, as the one just run may have frozen a device; the rest then
    // stay queued in order.
    while (!q.empty() && !frozen(pointerDev()) && !frozen(keyboardDev())) {
        auto e = std::move(q.front());
        // Removed before it runs, because the event may end a grab and so re-enter this function,
        // which must not find it again.
        q.pop_front();
        e();
    }
}

void pointerGrabCrossing(WindowPtr from, WindowPtr to, uint8_t mode, uint32_t time) {
    if (from && to) crossing(from, to, mode, time);
}

// ---- delivery -----------------------------------------------------------

int deliverToWindow(WindowPtr pWin, uint32_t mask, const DeviceEventBuilder &build, const ActiveGrab *grab) {
    int n = 0;
    // A copy, so the loop doesn't depend on the window's list staying unchanged during delivery.
    const auto selections = windowState(pWin).selections;
    for (const EventSelection &s : selections) {
        if (!(s.mask & mask) || (grab && s.client != grab->client)) continue;
        if (Client *c = xserver().client(s.client)) {
            deliverToClient(*c, [&](const ByteOrder &o) { return build(o, pWin); });
            ++n;
        }
    }
    return n;
}

WindowPtr propagationTarget(WindowPtr source, uint32_t mask, WindowPtr stopAt, std::optional<int> onlyClient) {
    for (WindowPtr w = source; w; w = w->parent) {
        const WindowState &st = windowState(w);
        const uint32_t selected = onlyClient ? st.maskOf(*onlyClient) : st.allMasks();
        // Selection is tested before the stops, so a window that blocks propagation, or is stopAt
        // itself, can still receive the event.
        if (selected & mask) return w;
        if ((st.doNotPropagate & mask) || w == stopAt) return nullptr;
    }
    return nullptr;
}

// ---- lifetime -------------------------------------------------------------

void resetPointer() {
    // Events still waiting are dropped, not run.
    queuedEvents().clear();
    ScreenPtr s0 = server::GetScreen(0);
    track().position = {0, s0 ? s0->width / 2 : 0, s0 ? s0->height / 2 : 0};
    track().path.clear();
    // Seeds the path from the position just set, so the next update finds the pointer already
    // there and sends no crossing.
    if (s0) storePathTo(pointerWindow(), track().path);
}

void updatePointerAfterTreeChange() { updatePointerWindow(XCB_NOTIFY_MODE_NORMAL, xserver().now()); }

}  // namespace em8::dispatch
