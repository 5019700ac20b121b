// Active and passive grabs of the pointer and the keyboard, the devices
// they freeze, and what ends them: UngrabX, a released button or key, the
// grab window becoming unviewable, the grabbing client going.
#include <xcb/xproto.h>

#include <algorithm>

#include "dispatch/input.h"
#include "dispatch/input_core.h"
#include "dispatch/xserver.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// Holds the active grab and freeze state of the pointer and the keyboard in two static records,
// and the passive grabs in a static list. Activation sends its Grab events before the new grab is
// stored. Release copies and clears the grab, thaws what its client froze, sends the Ungrab events
// and then runs the queued events. Freezing is a separate step that follows activation. A freeze
// belongs to a client number rather than to one grab, so a grab on one device can hold the other
// frozen.
Device &pointerDevice_() {
    static Device d;
    return d;
}

Device &keyboardDevice_() {
    static Device d;
    return d;
}

bool viewable(uint32_t id) {
    WindowPtr w = windowById(id);
    return w && w->viewable;
}

void thaw(Device &d) {
    d.frozenBy = 0;
    d.frozenByEvent = false;
    d.freezeAtNextEvent = false;
}

// The freezes a grab caused end with it.
void thawFor(int client) {
    // Both devices are checked, since a grab of one can freeze the other through its second mode.
    for (Device *d : {&pointerDev(), &keyboardDev()})
        if (d->frozenBy == client) thaw(*d);
}

}  // namespace

Device &pointerDev() { return pointerDevice_(); }
Device &keyboardDev() { return keyboardDevice_(); }

std::vector<PassiveGrab> &passiveGrabs() {
    static std::vector<PassiveGrab> g;
    return g;
}

void activatePointerGrab(const ActiveGrab &grab, uint32_t time) {
    Device &d = pointerDev();
    if (!grab.automatic) {
        // A grab that replaces another crosses from the old grab window, not from where the
        // pointer is.
        WindowPtr from = d.grab.client ? windowById(d.grab.window) : pointerWindow();
        WindowPtr to = windowById(grab.window);
        if (from != to) pointerGrabCrossing(from, to, XCB_NOTIFY_MODE_GRAB, time);
    }
    d.grab = grab;
    d.grabTime = time;
}

void releasePointerGrab() {
    Device &d = pointerDev();
    if (!d.grab.client) return;
    const ActiveGrab old = d.grab;
    // Cleared before the crossing goes out, so that sendCrossing finds no grab and delivers the
    // Ungrab events by ordinary selection.
    d.grab = {};
    thawFor(old.client);
    if (!old.automatic) {
        WindowPtr from = windowById(old.window), to = pointerWindow();
        if (from != to) pointerGrabCrossing(from, to, XCB_NOTIFY_MODE_UNGRAB, xserver().now());
    }
    replayQueuedEvents();
}

void activateKeyboardGrab(const ActiveGrab &grab, uint32_t time) {
    Device &d = keyboardDev();
    const uint32_t from = d.grab.client ? d.grab.window : focus().window;
    focusEvents(from, grab.window, XCB_NOTIFY_MODE_GRAB);
    d.grab = grab;
    d.grabTime = time;
}

void releaseKeyboardGrab() {
    Device &d = keyboardDev();
    if (!d.grab.client) return;
    const ActiveGrab old = d.grab;
    d.grab = {};
    thawFor(old.client);
    // A grab window that is gone gets no Ungrab events; the grab and its freezes have ended all
    // the same.
    if (windowById(old.window)) focusEvents(old.window, focus().window, XCB_NOTIFY_MODE_UNGRAB);
    replayQueuedEvents();
}

void applyGrabFreezes(int client, const ActiveGrab &grab) {
    Device &p = pointerDev(), &k = keyboardDev();
    // Sync takes the device over even from another client's freeze, while Async lifts only a
    // freeze of this client.
    if (grab.pointerMode == XCB_GRAB_MODE_SYNC) p.frozenBy = client;
    else if (p.frozenBy == client) thaw(p);
    if (grab.keyboardMode == XCB_GRAB_MODE_SYNC) k.frozenBy = client;
    else if (k.frozenBy == client) thaw(k);
    replayQueuedEvents();
}

void allowEvents(int client, uint8_t mode, uint32_t time) {
    Device &p = pointerDev(), &k = keyboardDev();
    // The most recent active grab of the client sets the earliest time.
    uint32_t grabTime = 0;
    // Tells "no grab found" apart from a grab whose time is 0.
    bool any = false;
    for (const Device *d : {&p, &k})
        if (d->grab.client == client && (!any || timeBefore(grabTime, d->grabTime))) {
            grabTime = d->grabTime;
            any = true;
        }
    const uint32_t now = xserver().now();
    if (time == XCB_CURRENT_TIME) time = now;
    // A time before the client's latest grab, or later than now, makes the request do nothing.
    if ((any && timeBefore(time, grabTime)) || timeBefore(now, time)) return;
    auto async = [&](Device &d) {
        if (d.frozenBy == client) thaw(d);
    };
    auto sync = [&](Device &d) {
        // The client must also hold this device's grab, because refreezeAfterEvent freezes again
        // only for a grabbing client.
        if (d.frozenBy == client && d.grab.client == client) {
            thaw(d);
            // Set after thaw(), which clears this flag.
            d.freezeAtNextEvent = true;
        }
    };
    // Replaying releases the grab; the event that froze the device is not
    // delivered again.
    auto replay = [&](Device &d, void (*release)()) {
        if (d.grab.client == client && d.frozenBy == client && d.frozenByEvent) release();
    };
    switch (mode) {
    case XCB_ALLOW_ASYNC_POINTER: async(p); break;
    case XCB_ALLOW_SYNC_POINTER: sync(p); break;
    case XCB_ALLOW_REPLAY_POINTER: replay(p, releasePointerGrab); break;
    case XCB_ALLOW_ASYNC_KEYBOARD: async(k); break;
    case XCB_ALLOW_SYNC_KEYBOARD: sync(k); break;
    case XCB_ALLOW_REPLAY_KEYBOARD: replay(k, releaseKeyboardGrab); break;
    case XCB_ALLOW_ASYNC_BOTH:
        // A device frozen by someone else, or not at all, leaves both as they are.
        if (p.frozenBy == client && k.frozenBy == client) {
            thaw(p);
            thaw(k);
        }
        break;
    case XCB_ALLOW_SYNC_BOTH:
        if (p.frozenBy == client && k.frozenBy == client) {
            sync(p);
            sync(k);
        }
        break;
    default: break;
    }
    replayQueuedEvents();
}

void releaseUnviewableGrabs() {
    const ActiveGrab &pg = pointerDev().grab;
    if (pg.client && (!viewable(pg.window) || (pg.confineTo && !viewable(pg.confineTo)))) releasePointerGrab();
    const ActiveGrab &kg = keyboardDev().grab;
    if (kg.client && !viewable(kg.window)) releaseKeyboardGrab();
    // Passive grabs go with their window.
    std::erase_if(passiveGrabs(), [](const PassiveGrab &g) { return !windowById(g.window); });
}

void forgetClientGrabs(int client) {
    if (pointerDev().grab.client == client) releasePointerGrab();
    if (keyboardDev().grab.client == client) releaseKeyboardGrab();
    // Drops a freeze the client still owns when it holds neither grab.
    thawFor(client);
    std::erase_if(passiveGrabs(), [&](const PassiveGrab &g) { return g.client == client; });
    // The releases above replay only if they ended a grab; this call covers a queue opened by the
    // thaw alone.
    replayQueuedEvents();
}

void resetGrabs() {
    // Overwritten without a release, so no Ungrab events go out and nothing queued is run.
    pointerDev() = {};
    keyboardDev() = {};
    passiveGrabs().clear();
}

}  // namespace em8::dispatch
