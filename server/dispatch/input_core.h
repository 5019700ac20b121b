// The input side's state and its event core: where the pointer is, the
// input focus, active and passive grabs, frozen devices, and the delivery
// of device events (from a real device later: a pointer position, a button
// or a key) with propagation, do-not-propagate masks, grabs and focus.
// The request handlers (input_requests.cpp) and SendEvent use it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dispatch/events.h"
#include "host/services.h"

namespace em8::dispatch {

// ---- the window tree ----------------------------------------------------

// The window of an id, or null when the id names no window (any more).
WindowPtr windowById(uint32_t id);
// The windows strictly between low and high going up (high null: up to
// and including the root).
std::vector<WindowPtr> windowsBetween(WindowPtr low, WindowPtr high);
// True when a is a proper ancestor of b.
bool isAncestor(WindowPtr a, WindowPtr b);
WindowPtr rootOf(WindowPtr pWin);
// The deepest viewable window of the screen containing the point (root
// coordinates, borders included); the root when none does.
WindowPtr windowAt(ScreenPtr pScreen, int x, int y);
// The child of ancestor that is (or contains) pWin; null when ancestor is
// not a proper ancestor of pWin.
WindowPtr childToward(WindowPtr ancestor, WindowPtr pWin);
// X timestamps wrap: a is earlier than b.
inline bool timeBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// ---- the pointer ----------------------------------------------------------

struct PointerPosition {
    int screen = 0;
    int x = 0, y = 0;  // root coordinates
};
PointerPosition pointerPosition();
// Key and button state as events report it (modifiers, Button1Mask...).
uint16_t inputState();
// Moves the pointer as a device would: Enter/Leave as it crosses windows,
// then MotionNotify.  Clamped to the screen and any confine-to window.
void movePointer(int screen, int x, int y, uint32_t time);
// A button (1-255, physical) or key (8-255) changing state.
void pressButton(int button, bool down, uint32_t time);
void pressKey(uint8_t keycode, bool down, uint32_t time);

// ---- focus ----------------------------------------------------------------

constexpr uint32_t kFocusNone = 0;
constexpr uint32_t kFocusPointerRoot = 1;

struct FocusState {
    uint32_t window = kFocusPointerRoot;  // a window id, PointerRoot or None
    uint8_t revertTo = 1;                 // XCB_INPUT_FOCUS_*: None, PointerRoot, Parent
    uint32_t time = 0;
};
const FocusState &focus();
// Changes the focus with the FocusIn/FocusOut the protocol lists.
// mode is XCB_NOTIFY_MODE_NORMAL or _WHILE_GRABBED (set from the grab).
void setFocus(uint32_t window, uint8_t revertTo, uint32_t time);
// The focus window, or null for None/PointerRoot and a window that is gone.
WindowPtr focusWindow();

// ---- grabs ----------------------------------------------------------------

struct ActiveGrab {
    int client = 0;  // 0: not grabbed
    uint32_t window = 0;
    bool ownerEvents = false;
    uint32_t eventMask = 0;  // pointer grabs
    uint8_t pointerMode = 1, keyboardMode = 1;  // XCB_GRAB_MODE_*: 0 Sync, 1 Async
    uint32_t confineTo = 0, cursor = 0;
    // Activated by a button or key press (passive or automatic): ends when
    // the button or key (every button, for the pointer) is released.
    bool fromEvent = false;
    bool automatic = false;  // a ButtonPress's own grab: no crossing events
    uint8_t detail = 0;
};

struct Device {
    ActiveGrab grab;
    uint32_t grabTime = 0;  // last-grab time
    int frozenBy = 0;       // client that froze it, 0 when thawed
    bool frozenByEvent = false;  // ReplayPointer/Keyboard apply
    bool freezeAtNextEvent = false;  // SyncPointer/SyncKeyboard
};
Device &pointerDev();
Device &keyboardDev();

// Starts or ends an active grab with the crossing (pointer) or focus
// (keyboard) events of mode Grab and Ungrab.
void activatePointerGrab(const ActiveGrab &grab, uint32_t time);
void releasePointerGrab();
void activateKeyboardGrab(const ActiveGrab &grab, uint32_t time);
void releaseKeyboardGrab();
// Sync modes freeze devices as the grab activates.
void applyGrabFreezes(int client, const ActiveGrab &grab);
// AllowEvents.
void allowEvents(int client, uint8_t mode, uint32_t time);

constexpr uint16_t kAnyModifier = 0x8000;
constexpr uint8_t kAnyDetail = 0;

struct PassiveGrab {
    int client = 0;
    uint32_t window = 0;
    bool keyboard = false;
    uint8_t detail = kAnyDetail;  // button or keycode
    uint16_t modifiers = 0;       // or kAnyModifier
    ActiveGrab grab;              // what it activates
};
std::vector<PassiveGrab> &passiveGrabs();

// ---- delivery -----------------------------------------------------------

// The event of a device, reported relative to the window it is sent to:
// the builder fills the event, child and event-x/y fields from it.
using DeviceEventBuilder = std::function<EventBytes(const ByteOrder &, WindowPtr eventWindow)>;

// Delivers to the clients selecting the mask on pWin, or only to the
// grabbing client when the device is grabbed; returns the clients reached.
int deliverToWindow(WindowPtr pWin, uint32_t mask, const DeviceEventBuilder &build, const ActiveGrab *grab);
// The window that clients selecting the mask see the event on when it
// starts at source: source or its closest ancestor where a client selects
// it, stopping at a do-not-propagate mask and above stopAt (null: the root).
WindowPtr propagationTarget(WindowPtr source, uint32_t mask, WindowPtr stopAt,
                            std::optional<int> onlyClient = std::nullopt);

// ---- between the core's files ----------------------------------------------

// Focus events for a change from one focus (window id, PointerRoot, None)
// to another, as the protocol lists them.
void focusEvents(uint32_t from, uint32_t to, uint8_t mode);
// Enter/Leave of mode Grab or Ungrab for a pointer grab.
void pointerGrabCrossing(WindowPtr from, WindowPtr to, uint8_t mode, uint32_t time);
// Runs the device events queued while a device was frozen.
void replayQueuedEvents();
void resetPointer();
void resetFocus();
void resetGrabs();
void updatePointerAfterTreeChange();
void revertFocusIfUnviewable();
void releaseUnviewableGrabs();
void forgetClientGrabs(int client);

// ---- lifetime -------------------------------------------------------------

void resetInputCore();            // the start state: pointer at the centre of screen 0
void forgetClientInput(int client);  // grabs, freezes and passive grabs of a client
void inputTreeChanged();             // see inputWindowsChanged()

}  // namespace em8::dispatch
