// The input requests: grabs (active and passive), AllowEvents, the focus,
// QueryPointer, WarpPointer and GetMotionEvents; the device requests are
// listed with them.  The state and its events are in the input core.
#include <xcb/xproto.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "dispatch/client_limits.h"
#include "dispatch/device_requests.h"
#include "dispatch/input.h"
#include "dispatch/input_core.h"
#include "dispatch/keymap.h"
#include "dispatch/reply.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "dispatch/window_events.h"
#include "dispatch/xserver.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// ButtonPress ... KeymapState: the events a pointer grab may select.
constexpr uint32_t kPointerGrabMask = 0x7ffc;

// Zero stands for no window and passes unchecked. For another id the lookup result is dropped; the
// call is there for its check, and callers that need the window look it up again.
uint32_t optionalWindow(uint32_t id) {
    if (id) lookupWindow(id);
    return id;
}

// Same pattern as optionalWindow: zero means no cursor, and a nonzero id has to name an RT_CURSOR
// resource.
uint32_t optionalCursor(uint32_t id) {
    if (id) lookupTyped(id, RT_CURSOR, XCB_CURSOR);
    return id;
}

// Bits 2 to 14 may be set. A mask of 0x4 passes, while 0x1 (KeyPress) or 0x8000 is a bad value.
uint32_t checkPointerMask(uint32_t mask) {
    if (mask & ~kPointerGrabMask) badValue(mask);
    return mask;
}

void checkBool(uint8_t v) {
    if (v > 1) badValue(v);
}

// A request's time: CurrentTime is now; false when it is in the future or
// before the device's last-grab time.
bool timeAcceptable(uint32_t &time, uint32_t lastTime) {
    // The clock is read once, so CurrentTime is replaced by the same value it is then compared
    // with and cannot count as future.
    const uint32_t now = xserver().now();
    // Written back through the reference, so the caller records a real time for the grab or focus
    // and not the CurrentTime marker.
    if (time == XCB_CURRENT_TIME) time = now;
    // With now at 1000 and lastTime at 800, a time of 900 passes, 700 is too old and 1200 is in
    // the future.
    return !timeBefore(now, time) && !timeBefore(time, lastTime);
}

// The first failing test decides the status. A client index of 0 means nobody holds or froze the
// device, and the caller's own grab or freeze is no obstacle, so a client may grab again over its
// own grab. CurrentTime in time is resolved only if the first two tests pass, so callers use time
// only after success.
uint8_t grabStatus(const Client &c, const Device &d, WindowPtr window, WindowPtr confineTo, uint32_t &time) {
    if (d.grab.client && d.grab.client != c.index()) return XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (!window->viewable || (confineTo && !confineTo->viewable)) return XCB_GRAB_STATUS_NOT_VIEWABLE;
    if (!timeAcceptable(time, d.grabTime)) return XCB_GRAB_STATUS_INVALID_TIME;
    if (d.frozenBy && d.frozenBy != c.index()) return XCB_GRAB_STATUS_FROZEN;
    return XCB_GRAB_STATUS_SUCCESS;
}

// Malformed arguments raise errors before any state is touched; a grab that is merely refused is
// reported through the reply's status instead.
void grabPointer(Client &c, const Request &r) {
    auto q = r.fixed<xcb_grab_pointer_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    checkBool(q.owner_events);
    const uint32_t mask = checkPointerMask(o(q.event_mask));
    checkRange(q.pointer_mode, 0, 1);
    checkRange(q.keyboard_mode, 0, 1);
    WindowPtr window = lookupWindow(o(q.grab_window));
    const uint32_t confineId = optionalWindow(o(q.confine_to));
    WindowPtr confineTo = confineId ? lookupWindow(confineId) : nullptr;
    ActiveGrab g;
    g.client = c.index();
    g.window = window->drawable.id;
    g.ownerEvents = q.owner_events;
    g.eventMask = mask;
    g.pointerMode = q.pointer_mode;
    g.keyboardMode = q.keyboard_mode;
    g.confineTo = confineId;
    g.cursor = optionalCursor(o(q.cursor));
    uint32_t time = o(q.time);
    xcb_grab_pointer_reply_t rep{};
    rep.status = grabStatus(c, pointerDev(), window, confineTo, time);
    if (rep.status == XCB_GRAB_STATUS_SUCCESS) {
        if (confineTo) {
            // Into the confine-to window first, at its closest edge.
            const PointerPosition p = pointerPosition();
            // For a window at x 100 with width 50 the clamp allows 100 to 149, so a pointer at x
            // 300 lands on 149. The screen is the window's, which may differ from the one the
            // pointer was on. The move comes before the grab is activated.
            movePointer(confineTo->drawable.pScreen->myNum,
                        std::clamp(p.x, int{confineTo->drawable.x}, confineTo->drawable.x + confineTo->drawable.width - 1),
                        std::clamp(p.y, int{confineTo->drawable.y}, confineTo->drawable.y + confineTo->drawable.height - 1),
                        time);
        }
        activatePointerGrab(g, time);
        applyGrabFreezes(c.index(), g);
    }
    // Sent for a refused grab too, since the status is the client's only word on it.
    sendReply(c, rep);
}

// UngrabPointer and UngrabKeyboard: the client's own active grab of the
// device ends, unless the time is older than the grab.
template <class UngrabRequest>
void ungrab(Client &c, const Request &r, Device &device, void (*release)()) {
    auto q = r.fixed<UngrabRequest>();
    r.requireSize(sizeof q);
    uint32_t time = r.order()(q.time);
    // The release functions take no client, so ownership has to be tested here. A client without
    // the grab, or with a time that is too old or in the future, gets neither an error nor an
    // effect.
    if (device.grab.client == c.index() && timeAcceptable(time, device.grabTime)) release();
}

void ungrabPointer(Client &c, const Request &r) {
    ungrab<xcb_ungrab_pointer_request_t>(c, r, pointerDev(), releasePointerGrab);
}

// Cursor and mask are checked before ownership, so bad values are errors even when the client
// holds no grab. Otherwise a request without the grab or with an unacceptable time is silently
// ignored.
void changeActivePointerGrab(Client &c, const Request &r) {
    auto q = r.fixed<xcb_change_active_pointer_grab_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    const uint32_t cursor = optionalCursor(o(q.cursor));
    const uint32_t mask = checkPointerMask(o(q.event_mask));
    uint32_t time = o(q.time);
    Device &d = pointerDev();
    if (d.grab.client != c.index() || !timeAcceptable(time, d.grabTime)) return;
    // Only the mask and cursor of the running grab change; its window, modes and grab time stay.
    d.grab.eventMask = mask;
    d.grab.cursor = cursor;
}

// Follows grabPointer, but there is no event mask, cursor or confine-to window, so those fields of
// the grab keep their defaults.
void grabKeyboard(Client &c, const Request &r) {
    auto q = r.fixed<xcb_grab_keyboard_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    checkBool(q.owner_events);
    checkRange(q.pointer_mode, 0, 1);
    checkRange(q.keyboard_mode, 0, 1);
    WindowPtr window = lookupWindow(o(q.grab_window));
    ActiveGrab g;
    g.client = c.index();
    g.window = window->drawable.id;
    g.ownerEvents = q.owner_events;
    g.pointerMode = q.pointer_mode;
    g.keyboardMode = q.keyboard_mode;
    uint32_t time = o(q.time);
    xcb_grab_keyboard_reply_t rep{};
    rep.status = grabStatus(c, keyboardDev(), window, nullptr, time);
    if (rep.status == XCB_GRAB_STATUS_SUCCESS) {
        activateKeyboardGrab(g, time);
        applyGrabFreezes(c.index(), g);
    }
    sendReply(c, rep);
}

void ungrabKeyboard(Client &c, const Request &r) {
    ungrab<xcb_ungrab_keyboard_request_t>(c, r, keyboardDev(), releaseKeyboardGrab);
}

// Either exactly kAnyModifier or a combination of the low eight bits: 0x0005 passes, 0x0200 is a
// bad value.
uint16_t checkModifiers(uint16_t m) {
    if (m != kAnyModifier && (m & ~0xffu)) badValue(m);
    return m;
}

// The wildcard counts on either side, unlike in passiveGrabMatch, because two grabs conflict as
// soon as one event could trigger both.
bool overlaps(uint32_t a, uint32_t b, uint32_t any) { return a == any || b == any || a == b; }

// The wildcard works one way here: asking for any detail matches each stored detail, but asking
// for button 1 does not match a grab stored with kAnyDetail. The arguments are captured by value,
// so the predicate stays usable after this function returns.
auto passiveGrabMatch(int client, uint32_t window, bool keyboardGrab, uint8_t detail, uint16_t modifiers) {
    return [=](const PassiveGrab &o) {
        return o.client == client && o.window == window && o.keyboard == keyboardGrab &&
               (detail == kAnyDetail || o.detail == detail) && (modifiers == kAnyModifier || o.modifiers == modifiers);
    };
}

// Finding nothing to remove is not an error.
void removePassiveGrabs(int client, uint32_t window, bool keyboardGrab, uint8_t detail, uint16_t modifiers) {
    std::erase_if(passiveGrabs(), passiveGrabMatch(client, window, keyboardGrab, detail, modifiers));
}

// Another client's grab of an overlapping combination is BadAccess; the
// client's own grabs of the same combination are replaced.  Past the
// client's bound a new one is BadAlloc.
void addPassiveGrab(const PassiveGrab &g) {
    // If one client holds button 1 with any modifier, another asking for button 1 with modifiers 4
    // on the same window is refused; on a different window, or for a key grab, it is not.
    auto &all = passiveGrabs();
    for (const PassiveGrab &o : all)
        if (o.client != g.client && o.window == g.window && o.keyboard == g.keyboard &&
            overlaps(o.detail, g.detail, kAnyDetail) && overlaps(o.modifiers, g.modifiers, kAnyModifier))
            badAccess();
    // Grabs about to be replaced don't count against the bound: a client at the limit that repeats
    // one of its grabs has held - 1, which still fits. The replaced ones are a subset of the held
    // ones, so the difference is never negative when cast to unsigned.
    const auto held = std::ranges::count_if(all, [&](const PassiveGrab &o) { return o.client == g.client; });
    const auto replaced = std::ranges::count_if(all, passiveGrabMatch(g.client, g.window, g.keyboard, g.detail, g.modifiers));
    if (static_cast<std::size_t>(held - replaced) >= ClientLimits::kPassiveGrabs) badAlloc();
    // Removal waits until both refusals are past, so a failed request leaves the client's old
    // grabs in place.
    removePassiveGrabs(g.client, g.window, g.keyboard, g.detail, g.modifiers);
    all.push_back(g);
}

// Only stores the grab: neither viewability nor time is tested, and there is no reply. The nested
// g.grab holds the ActiveGrab settings, with client and window repeated from the outer record. The
// keyboard flag is left at its default, and ungrabButton finds these grabs by false.
void grabButton(Client &c, const Request &r) {
    auto q = r.fixed<xcb_grab_button_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    checkBool(q.owner_events);
    const uint32_t mask = checkPointerMask(o(q.event_mask));
    checkRange(q.pointer_mode, 0, 1);
    checkRange(q.keyboard_mode, 0, 1);
    const uint16_t modifiers = checkModifiers(o(q.modifiers));
    PassiveGrab g;
    g.client = c.index();
    g.window = lookupWindow(o(q.grab_window))->drawable.id;
    g.detail = q.button;
    g.modifiers = modifiers;
    g.grab.client = c.index();
    g.grab.window = g.window;
    g.grab.ownerEvents = q.owner_events;
    g.grab.eventMask = mask;
    g.grab.pointerMode = q.pointer_mode;
    g.grab.keyboardMode = q.keyboard_mode;
    g.grab.confineTo = optionalWindow(o(q.confine_to));
    g.grab.cursor = optionalCursor(o(q.cursor));
    addPassiveGrab(g);
}

void ungrabButton(Client &c, const Request &r) {
    auto q = r.fixed<xcb_ungrab_button_request_t>();
    r.requireSize(sizeof q);
    const uint16_t modifiers = checkModifiers(r.order()(q.modifiers));
    WindowPtr w = lookupWindow(r.order()(q.grab_window));
    removePassiveGrabs(c.index(), w->drawable.id, false, q.button, modifiers);
}

// Only the lower bound needs a test, since a uint8_t cannot exceed 255.
uint8_t checkKey(uint8_t key) {
    if (key != kAnyDetail && key < kMinKeycode) badValue(key);
    return key;
}

void grabKey(Client &c, const Request &r) {
    auto q = r.fixed<xcb_grab_key_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    checkBool(q.owner_events);
    checkRange(q.pointer_mode, 0, 1);
    checkRange(q.keyboard_mode, 0, 1);
    PassiveGrab g;
    g.client = c.index();
    g.window = lookupWindow(o(q.grab_window))->drawable.id;
    // Keeps key grabs apart from button grabs in the shared list, where a detail of 10 could be
    // either.
    g.keyboard = true;
    g.detail = checkKey(q.key);
    g.modifiers = checkModifiers(o(q.modifiers));
    g.grab.client = c.index();
    g.grab.window = g.window;
    g.grab.ownerEvents = q.owner_events;
    g.grab.pointerMode = q.pointer_mode;
    g.grab.keyboardMode = q.keyboard_mode;
    addPassiveGrab(g);
}

void ungrabKey(Client &c, const Request &r) {
    auto q = r.fixed<xcb_ungrab_key_request_t>();
    r.requireSize(sizeof q);
    const uint8_t key = checkKey(q.key);
    const uint16_t modifiers = checkModifiers(r.order()(q.modifiers));
    WindowPtr w = lookupWindow(r.order()(q.grab_window));
    removePassiveGrabs(c.index(), w->drawable.id, true, key, modifiers);
}

void allowEventsRequest(Client &c, const Request &r) {
    auto q = r.fixed<xcb_allow_events_request_t>();
    r.requireSize(sizeof q);
    // The time is passed on as sent, so CurrentTime is not resolved here.
    allowEvents(c.index(), static_cast<uint8_t>(checkRange(q.mode, 0, 7)), r.order()(q.time));
}

void setInputFocus(Client &, const Request &r) {
    auto q = r.fixed<xcb_set_input_focus_request_t>();
    r.requireSize(sizeof q);
    checkRange(q.revert_to, XCB_INPUT_FOCUS_NONE, XCB_INPUT_FOCUS_PARENT);
    const uint32_t target = r.order()(q.focus);
    // The two special values are tested first, so they are never looked up as window ids.
    if (target != kFocusNone && target != kFocusPointerRoot && !lookupWindow(target)->viewable) badMatch();
    uint32_t time = r.order()(q.time);
    // An unacceptable time is ignored without an error, but only after the target and revert-to
    // have been checked.
    if (!timeAcceptable(time, focus().time)) return;
    // None discards the revert-to.
    setFocus(target, target == kFocusNone ? uint8_t{XCB_INPUT_FOCUS_NONE} : q.revert_to, time);
}

void getInputFocus(Client &c, const Request &r) {
    r.requireSize(4);
    // Done first, so the reply does not name a focus window that has stopped being viewable.
    revertFocusIfUnviewable();
    xcb_get_input_focus_reply_t rep{};
    rep.revert_to = focus().revertTo;
    rep.focus = c.order()(focus().window);
    sendReply(c, rep);
}

void queryPointer(Client &c, const Request &r) {
    auto q = r.fixed<xcb_query_pointer_request_t>();
    r.requireSize(sizeof q);
    WindowPtr w = lookupWindow(r.order()(q.window));
    const PointerPosition p = pointerPosition();
    ScreenPtr pScreen = server::GetScreen(p.screen);
    const auto &o = c.order();
    xcb_query_pointer_reply_t rep{};
    // The root and its coordinates belong to the pointer's screen, whatever screen the queried
    // window is on.
    rep.root = o(pScreen->root->drawable.id);
    rep.root_x = o(static_cast<int16_t>(p.x));
    rep.root_y = o(static_cast<int16_t>(p.y));
    rep.mask = o(inputState());
    rep.same_screen = w->drawable.pScreen == pScreen;
    // On another screen win_x, win_y and child keep the zeros from the initialiser. Otherwise they
    // are relative to the window and may be negative: pointer x 250 over a window at 300 gives
    // -50.
    if (rep.same_screen) {
        rep.win_x = o(static_cast<int16_t>(p.x - w->drawable.x));
        rep.win_y = o(static_cast<int16_t>(p.y - w->drawable.y));
        WindowPtr under = pointerWindow();
        // A pointer directly in the queried window has no child to report, and a null child is
        // sent as 0.
        WindowPtr child = under == w ? nullptr : childToward(w, under);
        rep.child = o(child ? child->drawable.id : 0u);
    }
    sendReply(c, rep);
}

void getMotionEvents(Client &c, const Request &r) {
    auto q = r.fixed<xcb_get_motion_events_request_t>();
    r.requireSize(sizeof q);
    // Looked up only so that a bad window id is still an error.
    lookupWindow(r.order()(q.window));
    // No motion history is kept.
    sendReply(c, xcb_get_motion_events_reply_t{});
}

void warpPointer(Client &, const Request &r) {
    auto q = r.fixed<xcb_warp_pointer_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    // Both ids are checked up front, so a bad destination is an error even when the source test
    // would drop the warp.
    const uint32_t srcId = optionalWindow(o(q.src_window)), dstId = optionalWindow(o(q.dst_window));
    PointerPosition p = pointerPosition();
    if (srcId) {
        WindowPtr src = lookupWindow(srcId);
        const int sx = p.x - src->drawable.x, sy = p.y - src->drawable.y;
        const int x0 = o(q.src_x), y0 = o(q.src_y);
        int w = o(q.src_width), h = o(q.src_height);
        // A zero size means the rest of the window: width 400 with src_x 100 gives 300.
        if (w == 0) w = src->drawable.width - x0;
        if (h == 0) h = src->drawable.height - y0;
        WindowPtr under = pointerWindow();
        // Coordinates alone are not enough: the pointer's window must be the source or lie beneath
        // it in the tree, so a source covered by an unrelated window at that point stops the warp.
        const bool inside = src->drawable.pScreen->myNum == p.screen && (under == src || isAncestor(src, under));
        // The far edges are excluded: src_x 10 with width 5 accepts 10 to 14.
        if (!inside || sx < x0 || sy < y0 || sx >= x0 + w || sy >= y0 + h) return;
    }
    const int dx = o(q.dst_x), dy = o(q.dst_y);
    if (dstId) {
        WindowPtr dst = lookupWindow(dstId);
        // With a destination the offsets count from its origin and the pointer may change screen.
        // Without one they are added to the current position: (300, 200) with (-20, 10) becomes
        // (280, 210).
        p = {dst->drawable.pScreen->myNum, dst->drawable.x + dx, dst->drawable.y + dy};
    } else {
        p.x += dx;
        p.y += dy;
    }
    movePointer(p.screen, p.x, p.y, xserver().now());
}

constexpr RequestEntry kRequests[] = {
    {XCB_GRAB_POINTER, "GrabPointer", grabPointer},
    {XCB_UNGRAB_POINTER, "UngrabPointer", ungrabPointer},
    {XCB_GRAB_BUTTON, "GrabButton", grabButton},
    {XCB_UNGRAB_BUTTON, "UngrabButton", ungrabButton},
    {XCB_CHANGE_ACTIVE_POINTER_GRAB, "ChangeActivePointerGrab", changeActivePointerGrab},
    {XCB_GRAB_KEYBOARD, "GrabKeyboard", grabKeyboard},
    {XCB_UNGRAB_KEYBOARD, "UngrabKeyboard", ungrabKeyboard},
    {XCB_GRAB_KEY, "GrabKey", grabKey},
    {XCB_UNGRAB_KEY, "UngrabKey", ungrabKey},
    {XCB_ALLOW_EVENTS, "AllowEvents", allowEventsRequest},
    {XCB_QUERY_POINTER, "QueryPointer", queryPointer},
    {XCB_GET_MOTION_EVENTS, "GetMotionEvents", getMotionEvents},
    {XCB_WARP_POINTER, "WarpPointer", warpPointer},
    {XCB_SET_INPUT_FOCUS, "SetInputFocus", setInputFocus},
    {XCB_GET_INPUT_FOCUS, "GetInputFocus", getInputFocus},
};

// The device requests are copied behind the table so that one contiguous span can cover both.
std::vector<RequestEntry> allInputRequests() {
    std::vector<RequestEntry> all(std::begin(kRequests), std::end(kRequests));
    for (const RequestEntry &e : deviceRequests()) all.push_back(e);
    return all;
}

}  // namespace

std::span<const RequestEntry> inputRequests() {
    // Built on the first call and kept for the life of the process, so the returned span stays
    // valid.
    static const std::vector<RequestEntry> all = allInputRequests();
    return all;
}

// Does not clear inputSawTree; prepareInputFamilies does that alongside this call.
void resetInputCore() {
    resetInputDevices();
    resetGrabs();
    resetFocus();
    resetPointer();
}

void forgetClientInput(int client) { forgetClientGrabs(client); }

// The pointer is updated last, after the grabs on windows no longer viewable have been released.
void inputTreeChanged() {
    revertFocusIfUnviewable();
    releaseUnviewableGrabs();
    updatePointerAfterTreeChange();
}

// Runs the update at once without recording the tree count, so afterRequest may run it again for
// the same change.
void inputWindowsChanged() { inputTreeChanged(); }

namespace {

// The tree count inputTreeChanged() last saw; none after a reset, so that
// the first request of a generation records where the pointer is.
std::optional<uint64_t> inputSawTree;

// After every request: most change nothing of the window tree, and then
// focus, grabs and the pointer's window stand as they were.
void afterRequest() {
    if (inputSawTree == windowTreeChanges()) return;
    // Recorded before the update, so a tree change made during it is picked up after the next
    // request.
    inputSawTree = windowTreeChanges();
    inputTreeChanged();
}

}  // namespace

// Called at start and after each reset. The hooks are registered only the first time, as another
// registration would run them twice; the rest is repeated on each call.
void prepareInputFamilies() {
    static bool registered = false;
    if (!registered) {
        xserver().onClientGone([](Client &c) { forgetClientInput(c.index()); });
        xserver().onRequestDone(afterRequest);
        registered = true;
    }
    inputSawTree.reset();
    preparePropertyFamily();
    prepareSelectionFamily();
    prepareCursorFamily();
    // At start and after every reset: the screens are new.
    resetInputCore();
}

}  // namespace em8::dispatch
