#include "dispatch/xkb_state.h"

#include "dispatch/xkb_wire.h"

#include <array>

#include "dispatch/input_core.h"
#include "dispatch/keymap.h"
#include "dispatch/reply.h"
#include "dispatch/xkb.h"
#include "dispatch/xkb_events.h"
#include "dispatch/xserver.h"

namespace em8::dispatch {
namespace {

constexpr uint8_t kLock = 0x02, kMod2 = 0x10;

// The state as StateNotify reports it.  With no internal or ignore-lock
// modifiers and one group, the compatibility, grab and lookup states are
// the effective modifiers.
struct XkbStateSnapshot {
    uint8_t base = 0, latched = 0, locked = 0;
    uint16_t buttons = 0;  // Button1Mask ... as core events report them
    uint8_t mods() const { return base | latched | locked; }
};

XkbStateSnapshot current() {
    const KeyboardState &k = keyboard();
    return {k.baseModifiers(), k.latchedModifiers, k.lockedModifiers,
            static_cast<uint16_t>(inputState() & 0x1f00)};
}

// The state last reported, and the locking keys pressed while their
// modifiers were locked already: they unlock at their release.
struct Tracking {
    XkbStateSnapshot reported;
    std::array<bool, 256> unlockAtRelease{};
};
Tracking &tracking() {
    static Tracking t;
    return t;
}

uint16_t changedComponents(const XkbStateSnapshot &a, const XkbStateSnapshot &b) {
    uint16_t changed = 0;
    if (a.mods() != b.mods())
        changed |= XCB_XKB_STATE_PART_MODIFIER_STATE | XCB_XKB_STATE_PART_COMPAT_STATE | XCB_XKB_STATE_PART_GRAB_MODS |
                   XCB_XKB_STATE_PART_COMPAT_GRAB_MODS | XCB_XKB_STATE_PART_LOOKUP_MODS |
                   XCB_XKB_STATE_PART_COMPAT_LOOKUP_MODS;
    if (a.base != b.base) changed |= XCB_XKB_STATE_PART_MODIFIER_BASE;
    if (a.latched != b.latched) changed |= XCB_XKB_STATE_PART_MODIFIER_LATCH;
    if (a.locked != b.locked) changed |= XCB_XKB_STATE_PART_MODIFIER_LOCK;
    if (a.buttons != b.buttons) changed |= XCB_XKB_STATE_PART_POINTER_BUTTONS;
    return changed;
}

// StateNotify for what changed since the last report: the key or button
// and its core event type, or the request that changed it.
void reportState(uint8_t keycode, uint8_t eventType, uint8_t requestMinor, uint32_t time) {
    const XkbStateSnapshot now = current();
    const uint16_t changed = changedComponents(tracking().reported, now);
    tracking().reported = now;
    if (!changed) return;
    sendXkbEvent(XCB_XKB_STATE_NOTIFY, changed, [&](const ByteOrder &o) {
        xcb_xkb_state_notify_event_t e{};
        e.response_type = kXkbFirstEvent;
        e.xkbType = XCB_XKB_STATE_NOTIFY;
        e.time = o(time);
        e.deviceID = kXkbKeyboardId;
        e.mods = e.compatState = e.grabMods = e.compatGrabMods = e.lookupMods = e.compatLoockupMods = now.mods();
        e.baseMods = now.base;
        e.latchedMods = now.latched;
        e.lockedMods = now.locked;
        e.ptrBtnState = o(now.buttons);
        e.changed = o(changed);
        e.keycode = keycode;
        e.eventType = eventType;
        e.requestMajor = requestMinor ? kXkbOpcode : 0;
        e.requestMinor = requestMinor;
        return eventBytes(e);
    });
}

// The modifiers a key locks: Caps Lock, Shift Lock and Num Lock lock the
// modifiers they are mapped to; other keys set theirs while down.
uint8_t lockedByKey(uint8_t keycode) {
    const KeyboardState &k = keyboard();
    auto syms = k.keysymsOf(keycode);
    if (syms.empty()) return 0;
    constexpr uint32_t kCapsLock = 0xffe5, kShiftLock = 0xffe6, kNumLock = 0xff7f;
    if (syms[0] != kCapsLock && syms[0] != kShiftLock && syms[0] != kNumLock) return 0;
    return k.modifiersOf(keycode);
}

}  // namespace

void xkbKeyChanged(uint8_t keycode, bool down, uint32_t time) {
    KeyboardState &k = keyboard();
    Tracking &t = tracking();
    if (const uint8_t lock = lockedByKey(keycode)) {
        if (down && (k.lockedModifiers & lock) == lock) t.unlockAtRelease[keycode] = true;
        else if (down) k.lockedModifiers |= lock;
        else if (t.unlockAtRelease[keycode]) k.lockedModifiers &= static_cast<uint8_t>(~lock);
        if (!down) t.unlockAtRelease[keycode] = false;
    } else if (down && !k.modifiersOf(keycode)) {
        k.latchedModifiers = 0;  // a latch lasts for one other key
    }
    reportState(keycode, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, 0, time);
}

void xkbButtonChanged(uint8_t button, bool down, uint32_t time) {
    reportState(button, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 0, time);
}

uint32_t xkbIndicatorState() {
    const uint8_t locked = keyboard().lockedModifiers;
    return (locked & kLock ? 1u : 0u) | (locked & kMod2 ? 2u : 0u);
}

void resetXkbState() { tracking() = Tracking{}; }

void xkbGetState(Client &c, const Request &r) {
    xkbKeyboardRequest<xcb_xkb_get_state_request_t>(r);
    const XkbStateSnapshot s = current();
    xcb_xkb_get_state_reply_t rep{};
    rep.deviceID = kXkbKeyboardId;
    rep.mods = rep.compatState = rep.grabMods = rep.compatGrabMods = rep.lookupMods = rep.compatLookupMods = s.mods();
    rep.baseMods = s.base;
    rep.latchedMods = s.latched;
    rep.lockedMods = s.locked;
    rep.ptrBtnState = c.order()(s.buttons);
    sendReply(c, rep);
}

// Locks and latches modifiers and the group.  With one group every group
// wraps to the first, so the group never changes.
void xkbLatchLockState(Client &, const Request &r) {
    const auto q = xkbKeyboardRequest<xcb_xkb_latch_lock_state_request_t>(r);
    if (q.lockGroup > 1) badValue(q.lockGroup);
    if (q.latchGroup > 1) badValue(q.latchGroup);
    if (q.lockGroup && q.groupLock > 3) badValue(q.groupLock);
    // xcb's structure names the latched modifiers' byte pad0.
    const uint8_t modLatches = q.pad0;
    KeyboardState &k = keyboard();
    k.lockedModifiers = static_cast<uint8_t>((k.lockedModifiers & ~q.affectModLocks) | (q.modLocks & q.affectModLocks));
    k.latchedModifiers =
        static_cast<uint8_t>((k.latchedModifiers & ~q.affectModLatches) | (modLatches & q.affectModLatches));
    reportState(0, 0, XCB_XKB_LATCH_LOCK_STATE, xserver().now());
}

}  // namespace em8::dispatch
