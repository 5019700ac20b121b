// The XKEYBOARD requests: the extension's version, event selection, the
// state, the controls, the map and its names, the indicators, the bell and
// the per-client flags.  Requests that change the map, or build keyboards
// by name, are not offered (BadImplementation): the keyboard is the core
// keymap's US layout.
#include "dispatch/xkb.h"

#include "dispatch/xkb_wire.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <set>

#include "dispatch/keymap.h"
#include "dispatch/reply.h"
#include "dispatch/resources.h"
#include "dispatch/xkb_events.h"
#include "dispatch/xkb_map.h"
#include "dispatch/xkb_parts.h"
#include "dispatch/xkb_state.h"
#include "dispatch/xserver.h"

namespace em8::dispatch {
namespace {

// ---- the controls ---------------------------------------------------------

// The controls clients may read and set; RepeatKeys and the per-key repeat
// are the core keyboard's auto-repeat.  Start values as X servers' default
// keyboards have them.
struct XkbControls {
    // setControls accepts buttons 1 to 5 here and answers any other with a Value error.
    uint8_t mouseKeysDfltBtn = 1;
    uint8_t groupsWrap = 0;
    // Masks of real modifiers. There are no virtual modifiers, so getControls reports each one
    // twice, as the whole mask and as its real part.
    uint8_t internalMods = 0, ignoreLockMods = 0;
    // Neither may become 0: setControls refuses a request that names RepeatKeys with a zero delay
    // or interval.
    uint16_t repeatDelay = 660, repeatInterval = 40;
    uint16_t slowKeysDelay = 300, debounceDelay = 300;
    uint16_t mouseKeysDelay = 160, mouseKeysInterval = 40, mouseKeysTimeToMax = 30, mouseKeysMaxSpeed = 30;
    int16_t mouseKeysCurve = 500;
    uint16_t accessXOptions = 0x0cef, accessXTimeout = 120;
    uint16_t accessXTimeoutOptionsMask = 0x10, accessXTimeoutOptionsValues = 0;
    uint32_t accessXTimeoutMask = 0x1e, accessXTimeoutValues = 0;
    // Every enabled boolean control but RepeatKeys (the core's).
    uint32_t enabled = XCB_XKB_BOOL_CTRL_MOUSE_KEYS_ACCEL | XCB_XKB_BOOL_CTRL_ACCESS_X_TIMEOUT_MASK |
                       XCB_XKB_BOOL_CTRL_ACCESS_X_FEEDBACK_MASK | XCB_XKB_BOOL_CTRL_AUDIBLE_BELL_MASK |
                       XCB_XKB_BOOL_CTRL_IGNORE_GROUP_LOCK_MASK;
};
// Bits 0 to 12, one for each boolean control. setControls refuses any higher bit, so 0x2000 in
// either enabled-controls mask is a Value error.
constexpr uint32_t kAllBoolControls = 0x1fff;

// One record for the whole server: what one client sets, every other client reads back. It is
// built on first use, and the reset handler in prepareXkb assigns it a fresh XkbControls.
XkbControls &controls() {
    static XkbControls c;
    return c;
}

// The full set of enabled controls. RepeatKeys is kept only in the keyboard's globalAutoRepeat and
// merged in here, so the two cannot disagree. Read the set through this function, since the
// enabled field alone lacks that bit.
uint32_t enabledControls() {
    return controls().enabled | (keyboard().globalAutoRepeat ? uint32_t{XCB_XKB_BOOL_CTRL_REPEAT_KEYS} : 0u);
}

// Fills the reply from the shared record and the core keyboard. Fields wider than a byte pass
// through the client's byte order; single bytes and the per-key bit array are copied as they are.
void getControls(Client &c, const Request &r) {
    xkbKeyboardRequest<xcb_xkb_get_controls_request_t>(r);
    const XkbControls &x = controls();
    const auto &o = c.order();
    xcb_xkb_get_controls_reply_t rep{};
    rep.deviceID = kXkbKeyboardId;
    rep.mouseKeysDfltBtn = x.mouseKeysDfltBtn;
    rep.numGroups = 1;
    rep.groupsWrap = x.groupsWrap;
    rep.internalModsMask = rep.internalModsRealMods = x.internalMods;
    rep.ignoreLockModsMask = rep.ignoreLockModsRealMods = x.ignoreLockMods;
    rep.repeatDelay = o(x.repeatDelay);
    rep.repeatInterval = o(x.repeatInterval);
    rep.slowKeysDelay = o(x.slowKeysDelay);
    rep.debounceDelay = o(x.debounceDelay);
    rep.mouseKeysDelay = o(x.mouseKeysDelay);
    rep.mouseKeysInterval = o(x.mouseKeysInterval);
    rep.mouseKeysTimeToMax = o(x.mouseKeysTimeToMax);
    rep.mouseKeysMaxSpeed = o(x.mouseKeysMaxSpeed);
    rep.mouseKeysCurve = o(x.mouseKeysCurve);
    rep.accessXOption = o(x.accessXOptions);
    rep.accessXTimeout = o(x.accessXTimeout);
    rep.accessXTimeoutOptionsMask = o(x.accessXTimeoutOptionsMask);
    rep.accessXTimeoutOptionsValues = o(x.accessXTimeoutOptionsValues);
    rep.accessXTimeoutMask = o(x.accessXTimeoutMask);
    rep.accessXTimeoutValues = o(x.accessXTimeoutValues);
    rep.enabledControls = o(enabledControls());
    // The copy below takes its length from the reply's field, so the keyboard's array must be
    // exactly that long or the copy would read past it.
    static_assert(sizeof rep.perKeyRepeat == sizeof(KeyboardState::autoRepeats));
    std::memcpy(rep.perKeyRepeat, keyboard().autoRepeats.data(), sizeof rep.perKeyRepeat);
    sendReply(c, rep);
}

// The controls named in changeControls take the request's values; all are
// checked before any changes.
void setControls(Client &, const Request &r) {
    const auto q = xkbKeyboardRequest<xcb_xkb_set_controls_request_t>(r);
    const auto &o = r.order();
    const uint32_t change = o(q.changeControls);
    // A set bit in changeControls tells which group of request fields to read; fields of groups
    // not named are ignored, apart from the enabled-controls masks, which are checked regardless.
    auto changes = [&](uint32_t bit) { return (change & bit) != 0; };
    // affectEnabled picks the bits to touch and enabled gives their new values.
    const uint32_t affectEnabled = o(q.affectEnabledControls), enabled = o(q.enabledControls);
    if ((affectEnabled | enabled) & ~kAllBoolControls) badValue(affectEnabled | enabled);
    if (changes(XCB_XKB_BOOL_CTRL_MOUSE_KEYS) && (q.mouseKeysDfltBtn < 1 || q.mouseKeysDfltBtn > 5))
        badValue(q.mouseKeysDfltBtn);
    if (changes(XCB_XKB_BOOL_CTRL_REPEAT_KEYS) && (o(q.repeatDelay) == 0 || o(q.repeatInterval) == 0))
        badValue(o(q.repeatDelay) == 0 ? 0u : o(q.repeatInterval));
    // The changes are made on copies of both records and stored together at the end. Until then
    // controls() and keyboard() still give the old state, which enabledControls() below depends
    // on.
    XkbControls x = controls();
    KeyboardState k = keyboard();
    // Only the bits in the affect mask change. With internalMods 0x03, an affect mask of 0x06 and
    // a value of 0x04, bit 0 is kept, bit 1 is cleared and bit 2 is set, which gives 0x05.
    if (changes(XCB_XKB_CONTROL_INTERNAL_MODS))
        x.internalMods = static_cast<uint8_t>((x.internalMods & ~q.affectInternalRealMods) |
                                              (q.internalRealMods & q.affectInternalRealMods));
    if (changes(XCB_XKB_CONTROL_IGNORE_LOCK_MODS))
        x.ignoreLockMods = static_cast<uint8_t>((x.ignoreLockMods & ~q.affectIgnoreLockRealMods) |
                                                (q.ignoreLockRealMods & q.affectIgnoreLockRealMods));
    if (changes(XCB_XKB_CONTROL_GROUPS_WRAP)) x.groupsWrap = q.groupsWrap;
    // This bit of changeControls stands for the repeat timing only. Switching RepeatKeys on or off
    // goes through ControlsEnabled below.
    if (changes(XCB_XKB_BOOL_CTRL_REPEAT_KEYS)) {
        x.repeatDelay = o(q.repeatDelay);
        x.repeatInterval = o(q.repeatInterval);
    }
    if (changes(XCB_XKB_BOOL_CTRL_SLOW_KEYS)) x.slowKeysDelay = o(q.slowKeysDelay);
    if (changes(XCB_XKB_BOOL_CTRL_BOUNCE_KEYS)) x.debounceDelay = o(q.debounceDelay);
    if (changes(XCB_XKB_BOOL_CTRL_MOUSE_KEYS)) x.mouseKeysDfltBtn = q.mouseKeysDfltBtn;
    if (changes(XCB_XKB_BOOL_CTRL_MOUSE_KEYS_ACCEL)) {
        x.mouseKeysDelay = o(q.mouseKeysDelay);
        x.mouseKeysInterval = o(q.mouseKeysInterval);
        x.mouseKeysTimeToMax = o(q.mouseKeysTimeToMax);
        x.mouseKeysMaxSpeed = o(q.mouseKeysMaxSpeed);
        x.mouseKeysCurve = o(q.mouseKeysCurve);
    }
    if (changes(XCB_XKB_BOOL_CTRL_ACCESS_X_KEYS)) x.accessXOptions = o(q.accessXOptions);
    if (changes(XCB_XKB_BOOL_CTRL_ACCESS_X_TIMEOUT_MASK)) {
        x.accessXTimeout = o(q.accessXTimeout);
        x.accessXTimeoutMask = o(q.accessXTimeoutMask);
        x.accessXTimeoutValues = o(q.accessXTimeoutValues);
        x.accessXTimeoutOptionsMask = o(q.accessXTimeoutOptionsMask);
        x.accessXTimeoutOptionsValues = o(q.accessXTimeoutOptionsValues);
    }
    if (changes(XCB_XKB_CONTROL_CONTROLS_ENABLED)) {
        // Starts from the merged set, so RepeatKeys is treated like the other bits. With
        // affectEnabled 0x1 and enabled 0, only RepeatKeys is cleared and the rest stay as they
        // were.
        const uint32_t now = (enabledControls() & ~affectEnabled) | (enabled & affectEnabled);
        // The result is split again: RepeatKeys goes to the keyboard's record, and the stored mask
        // never holds it.
        x.enabled = now & ~XCB_XKB_BOOL_CTRL_REPEAT_KEYS;
        k.globalAutoRepeat = now & XCB_XKB_BOOL_CTRL_REPEAT_KEYS;
    }
    // Replaces the whole bit array, one bit per keycode, with no mask to keep single keys: a
    // client that wants to change one key must send the others' current bits too.
    if (changes(XCB_XKB_CONTROL_PER_KEY_REPEAT)) std::memcpy(k.autoRepeats.data(), q.perKeyRepeat, sizeof q.perKeyRepeat);
    controls() = x;
    keyboard() = std::move(k);
}

// ---- the indicators ---------------------------------------------------------

// Caps Lock and Num Lock show their locked modifiers; Scroll Lock has no
// modifier here.  All three are physical.
constexpr uint32_t kIndicators = 0x7;

void getIndicatorState(Client &c, const Request &r) {
    xkbKeyboardRequest<xcb_xkb_get_indicator_state_request_t>(r);
    xcb_xkb_get_indicator_state_reply_t rep{};
    rep.deviceID = kXkbKeyboardId;
    rep.state = c.order()(xkbIndicatorState());
    sendReply(c, rep);
}

// Writes one 12-byte map for each bit set in the request, lowest indicator first. A request of 0x5
// gives 24 bytes, for indicators 0 and 2. Indicators past the three real ones may be asked for and
// come back as all zeros.
void getIndicatorMap(Client &c, const Request &r) {
    const auto q = xkbKeyboardRequest<xcb_xkb_get_indicator_map_request_t>(r);
    const uint32_t which = r.order()(q.which);
    xcb_xkb_get_indicator_map_reply_t rep{};
    rep.deviceID = kXkbKeyboardId;
    rep.which = c.order()(which);
    rep.realIndicators = c.order()(kIndicators);
    rep.nIndicators = static_cast<uint8_t>(std::popcount(kIndicators));
    WireWriter w = replyWriter(c, rep);
    constexpr uint8_t kLockedMods = XCB_XKB_IM_MODS_WHICH_USE_LOCKED;
    for (int i = 0; i < 32; ++i) {
        if (!(which >> i & 1)) continue;
        // The numbering must match xkbIndicatorState, which reports Caps Lock in bit 0 and Num
        // Lock in bit 1.
        const uint8_t mods = i == 0 ? 0x02 : i == 1 ? 0x10 : 0;  // Lock, Mod2 (Num Lock)
        w.card8(mods ? XCB_XKB_IM_FLAG_NO_EXPLICIT : 0);
        w.card8(0);  // which groups
        w.card8(0);  // groups
        // Scroll Lock is tied to locked modifiers too, but with an empty mask, so no lock lights
        // it.
        w.card8(i < 3 ? kLockedMods : 0);
        w.card8(mods);
        // The same byte twice: the full modifier mask, then its real modifiers, equal because
        // there are no virtual ones.
        w.card8(mods);
        w.card16(0);  // virtual modifiers
        w.card32(0);  // controls
    }
    c.sendReply(w);
}

// ---- the rest ---------------------------------------------------------------

// The clients that asked for the extension (UseExtension) before using it.
std::set<int> &users() {
    // Keyed by client index. Indices are reused, so prepareXkb removes the entry when a client
    // goes.
    static std::set<int> u;
    return u;
}

// A client asking for another major version still gets a normal reply with the server's version,
// but is not entered in users(), so xkbRequest refuses its other requests. The minor version is
// not compared. A later call with a wrong major does not undo an earlier success.
void useExtension(Client &c, const Request &r) {
    auto q = r.fixed<xcb_xkb_use_extension_request_t>();
    r.requireSize(sizeof q);
    xcb_xkb_use_extension_reply_t rep{};
    rep.supported = r.order()(q.wantedMajor) == XCB_XKB_MAJOR_VERSION;
    rep.serverMajor = c.order()(static_cast<uint16_t>(XCB_XKB_MAJOR_VERSION));
    rep.serverMinor = c.order()(static_cast<uint16_t>(XCB_XKB_MINOR_VERSION));
    if (rep.supported) users().insert(c.index());
    sendReply(c, rep);
}

// The bell rings nowhere (no speaker); the request is checked.
void bell(Client &, const Request &r) {
    const auto q = xkbKeyboardRequest<xcb_xkb_bell_request_t>(r);
    const auto &o = r.order();
    // The percentage is signed, and the error carries its byte unsigned: -101 is reported as 155.
    if (q.percent < -100 || q.percent > 100) badValue(static_cast<uint8_t>(q.percent));
    // Window 0 means none was named; otherwise the lookup is made for its check alone.
    if (const uint32_t window = o(q.window)) lookupWindow(window);
}

// The symbol interpretations and the groups' compatibility maps are empty:
// keys do what the core keymap says.
void getCompatMap(Client &c, const Request &r) {
    const auto q = xkbKeyboardRequest<xcb_xkb_get_compat_map_request_t>(r);
    const auto &o = r.order();
    // With no interpretations to return, a range is valid only if it is empty; asking for all of
    // them is fine and yields none.
    if (!q.getAllSI && o(q.nSI) != 0) badValue(o(q.firstSI));
    xcb_xkb_get_compat_map_reply_t rep{};
    rep.deviceID = kXkbKeyboardId;
    // Four groups at most, so the upper bits are dropped. The loop below writes one word per bit
    // kept: 0x05 gives two words, for groups 0 and 2.
    rep.groupsRtrn = q.groups & 0x0f;
    WireWriter w = replyWriter(c, rep);
    for (int g = 0; g < 4; ++g)
        if (rep.groupsRtrn >> g & 1) w.card32(0);  // no modifiers for the group
    c.sendReply(w);
}

// DetectableAutoRepeat, GrabsUseXKBState, LookupStateWhenGrabbed and
// SendEventUsesXKBState hold for every client (the server repeats no key
// itself, and has one state); the controls are never reset by clients.
constexpr uint32_t kSupportedClientFlags = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT |
                                           XCB_XKB_PER_CLIENT_FLAG_GRABS_USE_XKB_STATE |
                                           XCB_XKB_PER_CLIENT_FLAG_LOOKUP_STATE_WHEN_GRABBED |
                                           XCB_XKB_PER_CLIENT_FLAG_SEND_EVENT_USES_XKB_STATE;

// Flags by client index; a client without an entry starts from 0 at its first request.
std::map<int, uint32_t> &clientFlags() {
    static std::map<int, uint32_t> f;
    return f;
}

void perClientFlags(Client &c, const Request &r) {
    const auto q = xkbKeyboardRequest<xcb_xkb_per_client_flags_request_t>(r);
    const auto &o = r.order();
    const uint32_t change = o(q.change), value = o(q.value);
    // A value bit outside the change mask is a Match error, raised before the client's entry is
    // created.
    if (value & ~change) badMatch();
    uint32_t &flags = clientFlags()[c.index()];
    // Unsupported flags are dropped without an error, and the client learns of it from the value
    // in the reply. With flags 0x1, change 0x3 and value 0x2 the result is 0x2. A change of 0 only
    // reads the flags.
    flags = (flags & ~change) | (value & change & kSupportedClientFlags);
    xcb_xkb_per_client_flags_reply_t rep{};
    rep.deviceID = kXkbKeyboardId;
    rep.supported = c.order()(kSupportedClientFlags);
    rep.value = c.order()(flags);
    sendReply(c, rep);
}

void selectEvents(Client &c, const Request &r) { xkbSelectEvents(c, r); }

using Handler = void (*)(Client &, const Request &);
// Indexed by minor opcode, so each entry's position matters: a request that is not served needs
// its nullptr to keep the later ones in place.
constexpr Handler kHandlers[] = {
    useExtension,      // 0
    selectEvents,      // 1
    nullptr,           // 2: not in the protocol
    bell,              // 3
    xkbGetState,       // 4
    xkbLatchLockState, // 5
    getControls,       // 6
    setControls,       // 7
    xkbGetMap,         // 8
    nullptr,           // 9 SetMap
    getCompatMap,      // 10
    nullptr,           // 11 SetCompatMap
    getIndicatorState, // 12
    getIndicatorMap,   // 13
    nullptr,           // 14 SetIndicatorMap
    nullptr,           // 15 GetNamedIndicator
    nullptr,           // 16 SetNamedIndicator
    xkbGetNames,       // 17
    nullptr,           // 18 SetNames
    nullptr,           // 19 GetGeometry
    nullptr,           // 20 SetGeometry
    perClientFlags,    // 21
};
// The minor opcodes of the protocol beyond those served: GetNamedIndicator
// to SetDebuggingFlags.
bool knownMinor(uint8_t minor) { return minor <= XCB_XKB_SET_DEVICE_INFO || minor == XCB_XKB_SET_DEBUGGING_FLAGS; }

}  // namespace

// The order of the checks decides the error: an unknown minor gives Request, a client that has not
// used UseExtension gets Access, and only then does an unserved request give Implementation.
// SetMap from a client that skipped UseExtension is therefore an Access error.
void xkbRequest(Client &c, const Request &r) {
    const uint8_t minor = r.data();
    if (!knownMinor(minor) || minor == 2) fail(XCB_REQUEST);
    if (minor != XCB_XKB_USE_EXTENSION && !users().count(c.index())) badAccess();
    // Known minors run past the end of the table, so the bound is checked before indexing.
    const Handler h = minor < std::size(kHandlers) ? kHandlers[minor] : nullptr;
    if (!h) badImplementation();
    h(c, r);
}

// Turns a core mapping change into MapNotify for the clients that selected it. Changes other than
// to the keyboard or modifier mapping, such as the pointer's, send nothing.
void xkbMappingChanged(uint8_t request, uint8_t firstKeycode, uint8_t count) {
    uint16_t changed = 0;
    // Key types are reported along with the symbols because xkbKeySyms derives a key's type from
    // its keysyms: new symbols can mean a new type.
    if (request == XCB_MAPPING_KEYBOARD) changed = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS;
    else if (request == XCB_MAPPING_MODIFIER) changed = XCB_XKB_MAP_PART_MODIFIER_MAP;
    else return;
    // Read once, outside the callback, so that every copy of the event carries the same time; the
    // callback only lays the event out in the byte order it is given.
    const uint32_t time = xserver().now();
    const bool keys = request == XCB_MAPPING_KEYBOARD;
    sendXkbEvent(XCB_XKB_MAP_NOTIFY, changed, [&](const ByteOrder &o) {
        xcb_xkb_map_notify_event_t e{};
        e.response_type = kXkbFirstEvent;
        e.xkbType = XCB_XKB_MAP_NOTIFY;
        e.time = o(time);
        e.deviceID = kXkbKeyboardId;
        e.changed = o(changed);
        e.minKeyCode = kMinKeycode;
        e.maxKeyCode = kMaxKeycode;
        if (keys) {
            // The first type stays 0 from the initialiser, so the range covers all the types.
            e.nTypes = static_cast<uint8_t>(xkbKeyTypes().size());
            e.firstKeySym = firstKeycode;
            e.nKeySyms = count;
        } else {
            // No range is taken from the caller for modifiers, so the event names every keycode,
            // both ends included.
            e.firstModMapKey = kMinKeycode;
            e.nModMapKeys = kMaxKeycode - kMinKeycode + 1;
        }
        return eventBytes(e);
    });
}

// Hooks this extension's per-client and global state into the server's life cycle. The static flag
// makes repeated calls harmless: the handlers are added once.
void prepareXkb() {
    static bool registered = false;
    if (!registered) {
        // XServer::adopt gives a new client the lowest free slot, so whatever stayed under this
        // index would pass to a stranger, including the right to skip UseExtension.
        xserver().onClientGone([](Client &c) {
            forgetXkbSelections(c.index());
            users().erase(c.index());
            clientFlags().erase(c.index());
        });
        // After a reset the controls have their start values again, and no client counts as having
        // used the extension.
        xserver().onReset([] {
            resetXkbSelections();
            resetXkbState();
            controls() = XkbControls{};
            users().clear();
            clientFlags().clear();
        });
        registered = true;
    }
}

}  // namespace em8::dispatch
