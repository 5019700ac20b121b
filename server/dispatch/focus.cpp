// The input focus: SetInputFocus's state, the FocusIn and FocusOut events
// of every change (with the protocol's details for the window hierarchy),
// and the revert when the focus window stops being viewable.
#include <xcb/xproto.h>

#include <algorithm>

#include "dispatch/input.h"
#include "dispatch/input_core.h"
#include "dispatch/xserver.h"
#include "server.h"

namespace em8::dispatch {
namespace {

struct FocusTrack {
    FocusState state;
    std::vector<uint32_t> path;  // root .. focus window: where Parent reverts to
};

FocusTrack &track() {
    static FocusTrack t;
    return t;
}

WindowPtr windowOf(uint32_t id) { return id == kFocusNone || id == kFocusPointerRoot ? nullptr : windowById(id); }

void sendFocus(WindowPtr w, uint8_t type, uint8_t detail, uint8_t mode) {
    const uint32_t id = w->drawable.id;
    deliverToSelectors(w, XCB_EVENT_MASK_FOCUS_CHANGE, [&](const ByteOrder &o) {
        xcb_focus_in_event_t e{};
        e.response_type = type;
        e.detail = detail;
        e.event = o(id);
        e.mode = mode;
        return eventBytes(e);
    });
}

void out(WindowPtr w, uint8_t detail, uint8_t mode) { sendFocus(w, XCB_FOCUS_OUT, detail, mode); }
void in(WindowPtr w, uint8_t detail, uint8_t mode) { sendFocus(w, XCB_FOCUS_IN, detail, mode); }

void downward(const std::vector<WindowPtr> &up, uint8_t detail, uint8_t mode) {
    for (auto it = up.rbegin(); it != up.rend(); ++it) in(*it, detail, mode);
}

// FocusOut Pointer from P up to (not including) top; top null: the root included.
void pointerOut(WindowPtr p, WindowPtr top, uint8_t mode) {
    for (WindowPtr w = p; w && w != top; w = w->parent) out(w, XCB_NOTIFY_DETAIL_POINTER, mode);
}

// FocusIn Pointer from below top (the root when null) down to P.
void pointerIn(WindowPtr p, WindowPtr top, uint8_t mode) {
    std::vector<WindowPtr> up;
    for (WindowPtr w = p; w && w != top; w = w->parent) up.push_back(w);
    for (auto it = up.rbegin(); it != up.rend(); ++it) in(*it, XCB_NOTIFY_DETAIL_POINTER, mode);
}

void allRoots(uint8_t type, uint8_t detail, uint8_t mode) {
    for (int n = 0; n < server::ScreenCount(); ++n) sendFocus(server::GetScreen(n)->root, type, detail, mode);
}

uint8_t rootDetail(uint32_t f) { return f == kFocusPointerRoot ? XCB_NOTIFY_DETAIL_POINTER_ROOT : XCB_NOTIFY_DETAIL_NONE; }

bool inferiorOrSelf(WindowPtr p, WindowPtr w) { return p == w || isAncestor(w, p); }

void windowToWindow(WindowPtr a, WindowPtr b, WindowPtr p, uint8_t mode) {
    if (isAncestor(b, a)) {  // a is an inferior of b
        out(a, XCB_NOTIFY_DETAIL_ANCESTOR, mode);
        for (WindowPtr w : windowsBetween(a, b)) out(w, XCB_NOTIFY_DETAIL_VIRTUAL, mode);
        in(b, XCB_NOTIFY_DETAIL_INFERIOR, mode);
        if (p && isAncestor(b, p) && !inferiorOrSelf(p, a) && !isAncestor(p, a)) pointerIn(p, b, mode);
    } else if (isAncestor(a, b)) {  // b is an inferior of a
        if (p && isAncestor(a, p) && !isAncestor(b, p) && !isAncestor(p, b)) pointerOut(p, a, mode);
        out(a, XCB_NOTIFY_DETAIL_INFERIOR, mode);
        downward(windowsBetween(b, a), XCB_NOTIFY_DETAIL_VIRTUAL, mode);
        in(b, XCB_NOTIFY_DETAIL_ANCESTOR, mode);
    } else {
        // c null: on different screens, every ancestor up to the roots.
        WindowPtr c = nullptr;
        for (WindowPtr w = a->parent; w && !c; w = w->parent)
            if (isAncestor(w, b)) c = w;
        if (p && isAncestor(a, p)) pointerOut(p, a, mode);
        out(a, XCB_NOTIFY_DETAIL_NONLINEAR, mode);
        for (WindowPtr w : windowsBetween(a, c)) out(w, XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL, mode);
        downward(windowsBetween(b, c), XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL, mode);
        in(b, XCB_NOTIFY_DETAIL_NONLINEAR, mode);
        if (p && isAncestor(b, p)) pointerIn(p, b, mode);
    }
}

}  // namespace

const FocusState &focus() { return track().state; }

WindowPtr focusWindow() { return windowOf(track().state.window); }

void focusEvents(uint32_t from, uint32_t to, uint8_t mode) {
    if (from == to) return;
    WindowPtr a = windowOf(from), b = windowOf(to);
    WindowPtr p = pointerWindow();
    const bool fromWindow = from != kFocusNone && from != kFocusPointerRoot;
    const bool toWindow = to != kFocusNone && to != kFocusPointerRoot;
    if (fromWindow && toWindow) {
        if (a && b) windowToWindow(a, b, p, mode);
        return;
    }
    if (fromWindow) {
        if (a) {
            if (p && isAncestor(a, p)) pointerOut(p, a, mode);
            out(a, XCB_NOTIFY_DETAIL_NONLINEAR, mode);
            for (WindowPtr w : windowsBetween(a, nullptr)) out(w, XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL, mode);
        }
    } else {
        if (from == kFocusPointerRoot && p) pointerOut(p, nullptr, mode);
        allRoots(XCB_FOCUS_OUT, rootDetail(from), mode);
    }
    if (toWindow) {
        if (b) {
            downward(windowsBetween(b, nullptr), XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL, mode);
            in(b, XCB_NOTIFY_DETAIL_NONLINEAR, mode);
            if (p && isAncestor(b, p)) pointerIn(p, b, mode);
        }
    } else {
        allRoots(XCB_FOCUS_IN, rootDetail(to), mode);
        if (to == kFocusPointerRoot && p) pointerIn(p, nullptr, mode);
    }
}

void setFocus(uint32_t window, uint8_t revertTo, uint32_t time) {
    FocusTrack &t = track();
    const uint32_t old = t.state.window;
    t.state = {window, revertTo, time};
    t.path.clear();
    for (WindowPtr w = windowOf(window); w; w = w->parent) t.path.insert(t.path.begin(), w->drawable.id);
    // While the keyboard is grabbed the grab decides where keys go; the
    // change is reported as WhileGrabbed.
    const uint8_t mode = keyboardDev().grab.client ? XCB_NOTIFY_MODE_WHILE_GRABBED : XCB_NOTIFY_MODE_NORMAL;
    focusEvents(old, window, mode);
}

void revertFocusIfUnviewable() {
    FocusTrack &t = track();
    const uint32_t f = t.state.window;
    if (f == kFocusNone || f == kFocusPointerRoot) return;
    WindowPtr w = windowOf(f);
    if (w && w->viewable) return;
    uint32_t to = kFocusNone;
    switch (t.state.revertTo) {
    case XCB_INPUT_FOCUS_POINTER_ROOT: to = kFocusPointerRoot; break;
    case XCB_INPUT_FOCUS_PARENT:
        for (size_t i = t.path.size(); i-- > 0;) {
            WindowPtr up = windowOf(t.path[i]);
            if (up && up != w && up->viewable) {
                to = t.path[i];
                break;
            }
        }
        break;
    default: break;
    }
    // Parent reverts leave None to revert to next time.
    const uint8_t revertTo =
        t.state.revertTo == XCB_INPUT_FOCUS_PARENT ? uint8_t{XCB_INPUT_FOCUS_NONE} : t.state.revertTo;
    if (w) {
        setFocus(to, revertTo, xserver().now());
        return;
    }
    // The window is gone: nothing is left to report its FocusOut on.
    t.state = {to, revertTo, xserver().now()};
    t.path.clear();
    for (WindowPtr up = windowOf(to); up; up = up->parent) t.path.insert(t.path.begin(), up->drawable.id);
}

void resetFocus() { track() = {}; }

}  // namespace em8::dispatch
