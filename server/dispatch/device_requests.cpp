// The requests about the input devices themselves: keyboard and pointer
// mappings (with MappingNotify), keyboard and pointer controls, the bell
// and QueryKeymap.
#include <xcb/xproto.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "dispatch/device_requests.h"
#include "dispatch/events.h"
#include "dispatch/keymap.h"
#include "dispatch/reply.h"
#include "dispatch/xkb.h"
#include "dispatch/xserver.h"

namespace em8::dispatch {
namespace {

// MappingNotify goes to every client: nobody selects it.  XKEYBOARD's
// MapNotify goes to those who select it.
void notifyMapping(uint8_t request, uint8_t firstKeycode, uint8_t count) {
    // XKEYBOARD hears of the change before the core events go out; callers store the new mapping
    // first, so a client that asks again on the event reads the new state.
    xkbMappingChanged(request, firstKeycode, count);
    for (Client *c : xserver().clients())
        deliverToClient(*c, [&](const ByteOrder &) {
            // The fields filled in here are single bytes, so the client's byte order is not
            // needed. Modifier and pointer changes pass 0 for both keycode fields.
            xcb_mapping_notify_event_t e{};
            e.response_type = XCB_MAPPING_NOTIFY;
            e.request = request;
            e.first_keycode = firstKeycode;
            e.count = count;
            return eventBytes(e);
        });
}

// The last keycode is first + count - 1: with a maximum of 255, first 250 and count 6 pass (255),
// while count 7 gives 256 and BadValue for the count. A count of 0 passes and names no keycodes.
void checkKeycodeRange(unsigned first, unsigned count) {
    if (first < kMinKeycode) badValue(first);
    if (first + count - 1 > kMaxKeycode) badValue(count);
}

void getKeyboardMapping(Client &c, const Request &r) {
    auto q = r.fixed<xcb_get_keyboard_mapping_request_t>();
    r.requireSize(sizeof q);
    checkKeycodeRange(q.first_keycode, q.count);
    const KeyboardState &k = keyboard();
    xcb_get_keyboard_mapping_reply_t rep{};
    rep.keysyms_per_keycode = static_cast<uint8_t>(k.keysymsPerKeycode);
    WireWriter w = replyWriter(c, rep);
    // The counter is wider than a keycode so that a range ending at 255 can stop at 256 instead of
    // wrapping to 0. Rows go out back to back, and the client splits them by keysyms_per_keycode.
    for (unsigned kc = q.first_keycode; kc < unsigned{q.first_keycode} + q.count; ++kc)
        for (uint32_t sym : k.keysymsOf(static_cast<uint8_t>(kc))) w.card32(sym);
    c.sendReply(w);
}

// Replaces the rows of the named keycodes. The size, range and width are checked before the table
// is touched, since the writes below index it without further checks.
void changeKeyboardMapping(Client &, const Request &r) {
    auto q = r.fixed<xcb_change_keyboard_mapping_request_t>();
    const size_t per = q.keysyms_per_keycode;
    // A keysym takes 4 bytes: 2 keysyms for 3 keycodes need 24 bytes after the fixed part.
    r.requireSize(sizeof q + 4 * per * q.keycode_count);
    checkKeycodeRange(q.first_keycode, q.keycode_count);
    // Without this check a width of 0 would blank the named rows with NoSymbol.
    if (per == 0) badValue(0);
    KeyboardState &k = keyboard();
    // The table widens but is not narrowed here: a request with fewer keysyms keeps the present
    // width.
    if (static_cast<int>(per) > k.keysymsPerKeycode) {
        // Every keycode gets the wider rows, padded with NoSymbol.
        std::vector<uint32_t> wider(static_cast<size_t>(kMaxKeycode - kMinKeycode + 1) * per, 0);
        for (int kc = kMinKeycode; kc <= kMaxKeycode; ++kc) {
            auto row = k.keysymsOf(static_cast<uint8_t>(kc));
            // A row starts at its distance from kMinKeycode times the new width: going from 4 to 6
            // columns, the second keycode's row moves from index 4 to index 6.
            std::copy(row.begin(), row.end(), wider.begin() + static_cast<ptrdiff_t>((kc - kMinKeycode) * per));
        }
        // Table and width are replaced together, after the old rows have been read through
        // keysymsOf; every index below relies on their agreeing.
        k.keysyms = std::move(wider);
        k.keysymsPerKeycode = static_cast<int>(per);
    }
    const auto width = static_cast<size_t>(k.keysymsPerKeycode);
    // The request's rows are per wide, the table's width wide. With per 2 and width 4, the second
    // keycode (i = 1) takes keysyms 2 and 3 of the list and gets NoSymbol in its last two columns,
    // so no old keysym survives there.
    for (size_t i = 0; i < q.keycode_count; ++i) {
        const size_t row = (q.first_keycode - kMinKeycode + i) * width;
        for (size_t j = 0; j < width; ++j)
            k.keysyms[row + j] = j < per ? r.card32(sizeof q + 4 * (i * per + j)) : 0;
    }
    notifyMapping(XCB_MAPPING_KEYBOARD, q.first_keycode, q.keycode_count);
}

void getModifierMapping(Client &c, const Request &r) {
    r.requireSize(4);
    const KeyboardState &k = keyboard();
    xcb_get_modifier_mapping_reply_t rep{};
    rep.keycodes_per_modifier = static_cast<uint8_t>(k.keycodesPerModifier);
    WireWriter w = replyWriter(c, rep);
    for (uint8_t kc : k.modifierMap) w.card8(kc);
    c.sendReply(w);
}

// The new map is refused as a whole when a held key would gain or lose its role as a modifier.
// Busy is a status in the reply, not an error, and leaves the old map in place.
void setModifierMapping(Client &c, const Request &r) {
    auto q = r.fixed<xcb_set_modifier_mapping_request_t>();
    // There are eight modifiers, so 2 keycodes per modifier make a list of 16 bytes.
    const size_t n = 8u * q.keycodes_per_modifier;
    r.requireSize(sizeof q + n);
    auto codes = r.bytes(sizeof q, n);
    // A 0 marks an unused slot, and is passed over here and in the busy tests.
    for (uint8_t kc : codes)
        if (kc && kc < kMinKeycode) badValue(kc);
    KeyboardState &k = keyboard();
    xcb_set_modifier_mapping_reply_t rep{};
    // Keys that change meaning may not be down while they do.
    bool busy = false;
    // Held keys that are in the new map but are not modifiers now.
    for (uint8_t kc : codes) busy |= kc && k.isDown(kc) && !k.modifiersOf(kc);
    // Held keys that are modifiers now but are missing from the new map.
    for (uint8_t kc : k.modifierMap)
        busy |= kc && k.isDown(kc) && std::find(codes.begin(), codes.end(), kc) == codes.end();
    if (busy) {
        rep.status = XCB_MAPPING_STATUS_BUSY;
    } else {
        k.keycodesPerModifier = q.keycodes_per_modifier;
        k.modifierMap.assign(codes.begin(), codes.end());
        rep.status = XCB_MAPPING_STATUS_SUCCESS;
    }
    // The caller gets its reply before the MappingNotify that its own change causes.
    sendReply(c, rep);
    if (!busy) notifyMapping(XCB_MAPPING_MODIFIER, 0, 0);
}

void getPointerMapping(Client &c, const Request &r) {
    r.requireSize(4);
    const PointerState &p = pointerDevice();
    xcb_get_pointer_mapping_reply_t rep{};
    rep.map_len = static_cast<uint8_t>(p.buttonMap.size());
    WireWriter w = replyWriter(c, rep);
    for (uint8_t b : p.buttonMap) w.card8(b);
    c.sendReply(w);
}

// The list must have exactly one entry for each button of the present map; a different length is
// BadValue, so a client cannot change the number of buttons.
void setPointerMapping(Client &c, const Request &r) {
    auto q = r.fixed<xcb_set_pointer_mapping_request_t>();
    r.requireSize(sizeof q + q.map_len);
    PointerState &p = pointerDevice();
    if (q.map_len != p.buttonMap.size()) badValue(q.map_len);
    auto map = r.bytes(sizeof q, q.map_len);
    // Looks for the same number earlier in the list: {1, 2, 2} fails at the third entry with
    // BadValue 2. A 0 may repeat, as in {0, 0, 3}.
    for (size_t i = 0; i < map.size(); ++i)
        if (map[i] && std::find(map.begin(), map.begin() + static_cast<ptrdiff_t>(i), map[i]) !=
                          map.begin() + static_cast<ptrdiff_t>(i))
            badValue(map[i]);
    bool busy = false;
    // Entries that stay the same are not tested. A changing one is looked up in buttonsDown by its
    // present mapped number: turning a 1 into a 3 is busy while bit 1 is set.
    for (size_t i = 0; i < map.size(); ++i)
        busy |= map[i] != p.buttonMap[i] && (p.buttonsDown >> (p.buttonMap[i] % 16) & 1);
    xcb_set_pointer_mapping_reply_t rep{};
    rep.status = busy ? XCB_MAPPING_STATUS_BUSY : XCB_MAPPING_STATUS_SUCCESS;
    if (!busy) p.buttonMap.assign(map.begin(), map.end());
    sendReply(c, rep);
    if (!busy) notifyMapping(XCB_MAPPING_POINTER, 0, 0);
}

void getKeyboardControl(Client &c, const Request &r) {
    r.requireSize(4);
    const KeyboardState &k = keyboard();
    const auto &o = c.order();
    xcb_get_keyboard_control_reply_t rep{};
    // Single-byte fields are stored as they are; the wider ones pass through the client's byte
    // order.
    rep.global_auto_repeat = k.globalAutoRepeat;
    rep.led_mask = o(k.ledMask);
    rep.key_click_percent = static_cast<uint8_t>(k.keyClickPercent);
    rep.bell_percent = static_cast<uint8_t>(k.bellPercent);
    rep.bell_pitch = o(static_cast<uint16_t>(k.bellPitch));
    rep.bell_duration = o(static_cast<uint16_t>(k.bellDuration));
    std::copy(k.autoRepeats.begin(), k.autoRepeats.end(), rep.auto_repeats);
    sendReply(c, rep);
}

// A percentage, or -1 for the default.
int percentOrDefault(uint32_t value, int fallback) {
    // Just the low byte counts: 0xff is -1 and selects the default, 0x64 is 100, and 0x65 (101) is
    // BadValue.
    const auto v = static_cast<int8_t>(value);
    if (v == -1) return fallback;
    if (v < 0 || v > 100) badValue(value);
    return v;
}

// Reads the low 16 bits as signed: 0xffff is -1 and gives the fallback, 0x8000 is negative and
// gives BadValue.
int nonNegativeOrDefault(uint32_t value, int fallback) {
    const auto v = static_cast<int16_t>(value);
    if (v == -1) return fallback;
    if (v < 0) badValue(value);
    return v;
}

// Works on a copy of the keyboard state and stores it in the last line, so an error found halfway
// leaves the keyboard as it was.
void changeKeyboardControl(Client &, const Request &r) {
    auto q = r.fixed<xcb_change_keyboard_control_request_t>();
    const uint32_t mask = r.order()(q.value_mask);
    // Eight controls are defined, bits 0 to 7; a higher bit is BadValue.
    if (mask & ~0xffu) badValue(mask);
    const std::vector<uint32_t> values = r.valueList(sizeof q, mask);
    const KeyboardState &defaults = defaultKeyboard();
    // Checked in full before anything changes.
    KeyboardState k = keyboard();
    size_t i = 0;
    // The list holds one value for each set mask bit, lowest bit first. The tests below must
    // therefore stay in ascending bit order, or a control would take another's value.
    auto next = [&] { return values[i++]; };
    std::optional<uint32_t> led, key;
    if (mask & XCB_KB_KEY_CLICK_PERCENT) k.keyClickPercent = percentOrDefault(next(), defaults.keyClickPercent);
    if (mask & XCB_KB_BELL_PERCENT) k.bellPercent = percentOrDefault(next(), defaults.bellPercent);
    if (mask & XCB_KB_BELL_PITCH) k.bellPitch = nonNegativeOrDefault(next(), defaults.bellPitch);
    if (mask & XCB_KB_BELL_DURATION) k.bellDuration = nonNegativeOrDefault(next(), defaults.bellDuration);
    if (mask & XCB_KB_LED) led = checkRange(next() & 0xff, 1, 32);
    if (mask & XCB_KB_LED_MODE) {
        const uint32_t mode = checkRange(next() & 0xff, XCB_LED_MODE_OFF, XCB_LED_MODE_ON);
        // LED 3 gives the bit 1 << 2 = 4; without an LED number the mode applies to all 32.
        const uint32_t bits = led ? 1u << (*led - 1) : ~0u;
        k.ledMask = mode == XCB_LED_MODE_ON ? k.ledMask | bits : k.ledMask & ~bits;
    } else if (led) {
        // An LED number without a mode says nothing to do with it, hence BadMatch; a key without
        // an auto-repeat mode ends the same way below.
        badMatch();
    }
    if (mask & XCB_KB_KEY) key = checkRange(next() & 0xff, kMinKeycode, kMaxKeycode);
    if (mask & XCB_KB_AUTO_REPEAT_MODE) {
        const uint32_t mode = checkRange(next() & 0xff, XCB_AUTO_REPEAT_MODE_OFF, XCB_AUTO_REPEAT_MODE_DEFAULT);
        if (key) {
            // One bit per keycode: keycode 38 is byte 4, bit 6 (0x40). The default mode copies
            // that key's bit from the default keyboard.
            const auto byte = static_cast<size_t>(*key / 8);
            const auto bit = static_cast<uint8_t>(1u << (*key % 8));
            const bool on = mode == XCB_AUTO_REPEAT_MODE_DEFAULT ? (defaults.autoRepeats[byte] & bit) != 0
                                                                 : mode == XCB_AUTO_REPEAT_MODE_ON;
            k.autoRepeats[byte] = on ? k.autoRepeats[byte] | bit : k.autoRepeats[byte] & static_cast<uint8_t>(~bit);
        } else {
            // Without a key the mode sets the global switch and leaves the per-key bits alone.
            k.globalAutoRepeat = mode == XCB_AUTO_REPEAT_MODE_DEFAULT ? defaults.globalAutoRepeat
                                                                      : mode == XCB_AUTO_REPEAT_MODE_ON;
        }
    } else if (key) {
        badMatch();
    }
    keyboard() = std::move(k);
}

void bell(Client &, const Request &r) {
    r.requireSize(4);
    // The percentage is signed: byte 0x9c is -100 and passes, 0x9b is -101 and gives BadValue.
    const auto percent = static_cast<int8_t>(r.data());
    if (percent < -100 || percent > 100) badValue(r.data());
    // No speaker: the bell rings nowhere.
}

void getPointerControl(Client &c, const Request &r) {
    r.requireSize(4);
    const PointerState &p = pointerDevice();
    const auto &o = c.order();
    xcb_get_pointer_control_reply_t rep{};
    rep.acceleration_numerator = o(static_cast<uint16_t>(p.accelNumerator));
    rep.acceleration_denominator = o(static_cast<uint16_t>(p.accelDenominator));
    rep.threshold = o(static_cast<uint16_t>(p.threshold));
    sendReply(c, rep);
}

// Like changeKeyboardControl, edits a copy that is stored at the end. Values whose do_ flag is 0
// are neither checked nor used.
void changePointerControl(Client &, const Request &r) {
    auto q = r.fixed<xcb_change_pointer_control_request_t>();
    r.requireSize(sizeof q);
    if (q.do_acceleration > 1) badValue(q.do_acceleration);
    if (q.do_threshold > 1) badValue(q.do_threshold);
    const PointerState &defaults = defaultPointer();
    PointerState p = pointerDevice();
    if (q.do_acceleration) {
        const auto num = static_cast<int16_t>(r.order()(static_cast<uint16_t>(q.acceleration_numerator)));
        const auto den = static_cast<int16_t>(r.order()(static_cast<uint16_t>(q.acceleration_denominator)));
        // -1 picks the default. The range checks follow the assignment, which is harmless because
        // p is still a local copy.
        p.accelNumerator = num == -1 ? defaults.accelNumerator : num;
        p.accelDenominator = den == -1 ? defaults.accelDenominator : den;
        if (num < -1) badValue(static_cast<uint16_t>(num));
        // A zero denominator is refused, while a zero numerator is accepted.
        if (den < -1 || den == 0) badValue(static_cast<uint16_t>(den));
    }
    if (q.do_threshold) {
        const auto t = static_cast<int16_t>(r.order()(static_cast<uint16_t>(q.threshold)));
        if (t < -1) badValue(static_cast<uint16_t>(t));
        p.threshold = t == -1 ? defaults.threshold : t;
    }
    pointerDevice() = std::move(p);
}

void queryKeymap(Client &c, const Request &r) {
    r.requireSize(4);
    xcb_query_keymap_reply_t rep{};
    std::copy(keyboard().down.begin(), keyboard().down.end(), rep.keys);
    sendReply(c, rep);
}

// The handlers are local to this namespace and are reached through this table, so a new one needs
// an entry here.
constexpr RequestEntry kRequests[] = {
    {XCB_QUERY_KEYMAP, "QueryKeymap", queryKeymap},
    {XCB_CHANGE_KEYBOARD_MAPPING, "ChangeKeyboardMapping", changeKeyboardMapping},
    {XCB_GET_KEYBOARD_MAPPING, "GetKeyboardMapping", getKeyboardMapping},
    {XCB_CHANGE_KEYBOARD_CONTROL, "ChangeKeyboardControl", changeKeyboardControl},
    {XCB_GET_KEYBOARD_CONTROL, "GetKeyboardControl", getKeyboardControl},
    {XCB_BELL, "Bell", bell},
    {XCB_CHANGE_POINTER_CONTROL, "ChangePointerControl", changePointerControl},
    {XCB_GET_POINTER_CONTROL, "GetPointerControl", getPointerControl},
    {XCB_SET_POINTER_MAPPING, "SetPointerMapping", setPointerMapping},
    {XCB_GET_POINTER_MAPPING, "GetPointerMapping", getPointerMapping},
    {XCB_SET_MODIFIER_MAPPING, "SetModifierMapping", setModifierMapping},
    {XCB_GET_MODIFIER_MAPPING, "GetModifierMapping", getModifierMapping},
};

}  // namespace

// The span refers to a constant with static storage, so callers may keep it.
std::span<const RequestEntry> deviceRequests() { return kRequests; }

}  // namespace em8::dispatch
