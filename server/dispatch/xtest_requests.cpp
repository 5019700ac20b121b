// XTEST 2.2: GetVersion, CompareCursor, FakeInput and GrabControl.  Fake
// input goes through the input core exactly as a device's would (grabs,
// freezes, focus), after the delay the request asks for; meanwhile the
// client's further requests wait.
#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <chrono>

#include "dispatch/input_core.h"
#include "dispatch/keymap.h"
#include "dispatch/reply.h"
#include "dispatch/resources.h"
#include "dispatch/shown_cursor.h"
#include "dispatch/window_state.h"
#include "dispatch/xserver.h"
#include "dispatch/xtest.h"
#include "server.h"

namespace em8::dispatch {
namespace {

void getVersion(Client &c, const Request &r) {
    r.requireSize(sizeof(xcb_test_get_version_request_t));
    xcb_test_get_version_reply_t rep{};
    rep.major_version = XCB_TEST_MAJOR_VERSION;
    rep.minor_version = c.order()(static_cast<uint16_t>(XCB_TEST_MINOR_VERSION));
    sendReply(c, rep);
}

// Whether the window's own cursor attribute is the cursor given, None
// (no cursor of its own) or Current (the one the pointer shows now).
void compareCursor(Client &c, const Request &r) {
    auto q = r.fixed<xcb_test_compare_cursor_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    WindowPtr pWin = lookupWindow(o(q.window));
    const uint32_t asked = o(q.cursor);
    const uint32_t own = windowState(pWin).cursor;
    bool same = false;
    if (asked == XCB_TEST_CURSOR_NONE) same = own == 0;
    else if (asked == XCB_TEST_CURSOR_CURRENT) same = own == shownCursorId();
    else {
        lookupTyped(asked, RT_CURSOR, XCB_CURSOR);  // BadCursor
        same = own == asked;
    }
    xcb_test_compare_cursor_reply_t rep{};
    rep.same = same;
    sendReply(c, rep);
}

// The screen of an absolute motion: the root named, or the pointer's.
int motionScreen(uint32_t root) {
    if (root == XCB_WINDOW_NONE) return pointerPosition().screen;
    WindowPtr w = lookupWindow(root);
    if (w->parent) fail(XCB_WINDOW, root);  // not a root
    return w->drawable.pScreen->myNum;
}

// Checks the request now, returns what to do when its delay is over.
std::function<void()> fakeEvent(const xcb_test_fake_input_request_t &q, const ByteOrder &o) {
    const uint8_t detail = q.detail;
    switch (q.type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        if (detail < kMinKeycode) badValue(detail);  // the maximum is 255
        const bool down = q.type == XCB_KEY_PRESS;
        return [=] { pressKey(detail, down, xserver().now()); };
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        if (detail < 1 || detail > pointerDevice().buttonMap.size()) badValue(detail);
        const bool down = q.type == XCB_BUTTON_PRESS;
        return [=] { pressButton(detail, down, xserver().now()); };
    }
    case XCB_MOTION_NOTIFY: {
        const int x = static_cast<int16_t>(o(q.rootX)), y = static_cast<int16_t>(o(q.rootY));
        if (detail != 0 && detail != 1) badValue(detail);
        if (detail == 1) {  // relative to where the pointer is then
            return [=] {
                const PointerPosition p = pointerPosition();
                movePointer(p.screen, p.x + x, p.y + y, xserver().now());
            };
        }
        const int screen = motionScreen(o(q.root));
        return [=] { movePointer(screen, x, y, xserver().now()); };
    }
    default:
        badValue(q.type);  // input extension devices are not offered
    }
}

void fakeInput(Client &c, const Request &r) {
    auto q = r.fixed<xcb_test_fake_input_request_t>();
    r.requireSize(sizeof q);
    std::function<void()> event = fakeEvent(q, r.order());
    const uint32_t delay = r.order()(q.time);
    if (delay == XCB_CURRENT_TIME) event();
    else xserver().suspendClient(c, std::chrono::milliseconds(delay), std::move(event));
}

void grabControl(Client &c, const Request &r) {
    auto q = r.fixed<xcb_test_grab_control_request_t>();
    r.requireSize(sizeof q);
    if (q.impervious > 1) badValue(q.impervious);
    xserver().setImpervious(c, q.impervious);
}

}  // namespace

void xtestRequest(Client &c, const Request &r) {
    switch (r.data()) {
    case XCB_TEST_GET_VERSION: getVersion(c, r); break;
    case XCB_TEST_COMPARE_CURSOR: compareCursor(c, r); break;
    case XCB_TEST_FAKE_INPUT: fakeInput(c, r); break;
    case XCB_TEST_GRAB_CONTROL: grabControl(c, r); break;
    default: fail(XCB_REQUEST);
    }
}

}  // namespace em8::dispatch
