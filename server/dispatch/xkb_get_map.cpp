// GetMap: the key types, the keys' symbols and the modifier map in full or
// in part; the server-side parts (actions, behaviours, explicit components,
// virtual modifiers and their map) are empty.
#include "dispatch/xkb_wire.h"

#include <bit>
#include <vector>

#include "dispatch/keymap.h"
#include "dispatch/reply.h"
#include "dispatch/xkb_events.h"
#include "dispatch/xkb_map.h"
#include "dispatch/xkb_parts.h"

namespace em8::dispatch {
namespace {

constexpr uint16_t kAllMapParts = 0xff;

// A run of key types or keycodes: the whole of it for a full part, the
// range asked for a partial one (BadValue outside the map).
struct Range {
    // A count of 0 is the empty run, for which the writing loops emit nothing.
    unsigned first = 0, count = 0;
};
// With min 8 and max 255, a full part gives {8, 248}. A partial one from 250 with count 6 ends at
// 255 and passes; count 7 would reach 256 and is a BadValue.
Range partRange(bool full, unsigned first, unsigned count, unsigned min, unsigned max) {
    if (full) return {min, max - min + 1};
    // Settled before the bounds are checked, so an empty run keeps any first; it also keeps first
    // + count - 1 from wrapping below zero.
    if (count == 0) return {first, 0};
    if (first < min) badValue(first);
    if (first + count - 1 > max) badValue(count);
    return {first, count};
}

// Each type takes 8 bytes plus 8 per entry, so one with two entries takes 24 and the list needs no
// padding. The range must already lie within the table, as the index is not checked here.
void writeTypes(WireWriter &w, Range types) {
    auto all = xkbKeyTypes();
    for (unsigned i = types.first; i < types.first + types.count; ++i) {
        const XkbKeyType &t = all[i];
        w.card8(t.mods);  // mask
        w.card8(t.mods);  // real modifiers
        w.card16(0);      // virtual modifiers
        w.card8(t.numLevels);
        w.card8(static_cast<uint8_t>(t.entries.size()));
        w.card8(0);  // no preserved modifiers
        w.zeros(1);
        for (const XkbTypeEntry &e : t.entries) {
            w.card8(1);  // active
            // The modifiers go out twice, as the mask and as the real modifiers; they are equal
            // because no virtual modifiers take part.
            w.card8(e.mods);
            w.card8(e.level);
            w.card8(e.mods);
            w.card16(0);
            w.zeros(2);
        }
    }
}

// Returns the number of symbols written, which the reply header needs. A key with one group of
// width 2 takes 8 bytes and two 4-byte symbols, adding 2 to the total.
uint16_t writeSyms(WireWriter &w, Range keys) {
    uint16_t total = 0;
    for (unsigned kc = keys.first; kc < keys.first + keys.count; ++kc) {
        const XkbKeySyms k = xkbKeySyms(static_cast<uint8_t>(kc));
        // A key without groups has no symbols, though its width is still written.
        const uint16_t n = k.groups ? k.width : 0;
        for (int g = 0; g < 4; ++g) w.card8(g == 0 ? k.type : 0);
        w.card8(k.groups);  // group info: the count, groups wrap into range
        w.card8(k.width);
        w.card16(n);
        for (uint16_t i = 0; i < n; ++i) w.card32(k.syms[i]);
        total = static_cast<uint16_t>(total + n);
    }
    return total;
}

// Keeps only keys that carry a modifier, so the result may be much shorter than the range; the
// reply reports both lengths.
std::vector<uint8_t> modMapKeys(Range keys) {
    std::vector<uint8_t> codes;
    for (unsigned kc = keys.first; kc < keys.first + keys.count; ++kc)
        if (keyboard().modifiersOf(static_cast<uint8_t>(kc))) codes.push_back(static_cast<uint8_t>(kc));
    return codes;
}

}  // namespace

// Works out each part's range, writes the lists into a separate body, then fills the header and
// sends the two together. The lists must follow the protocol's order of parts.
void xkbGetMap(Client &c, const Request &r) {
    const auto q = xkbKeyboardRequest<xcb_xkb_get_map_request_t>(r);
    const auto &o = r.order();
    const uint16_t full = o(q.full), partial = o(q.partial);
    if ((full | partial) & ~kAllMapParts) badValue((full | partial) & ~kAllMapParts);
    const uint16_t present = full | partial;
    auto wants = [&](uint16_t part) { return (present & part) != 0; };
    auto range = [&](uint16_t part, unsigned first, unsigned count) {
        // The range fields of a part nobody asked for are ignored, so odd values there raise no
        // error.
        if (!wants(part)) return Range{};
        // A part named in both masks counts as full, and its range fields are ignored.
        return partRange(full & part, first, count, kMinKeycode, kMaxKeycode);
    };
    const Range types = wants(XCB_XKB_MAP_PART_KEY_TYPES)
                            ? partRange(full & XCB_XKB_MAP_PART_KEY_TYPES, q.firstType, q.nTypes, 0,
                                        static_cast<unsigned>(xkbKeyTypes().size()) - 1)
                            : Range{};
    const Range syms = range(XCB_XKB_MAP_PART_KEY_SYMS, q.firstKeySym, q.nKeySyms);
    const Range actions = range(XCB_XKB_MAP_PART_KEY_ACTIONS, q.firstKeyAction, q.nKeyActions);
    const Range behaviors = range(XCB_XKB_MAP_PART_KEY_BEHAVIORS, q.firstKeyBehavior, q.nKeyBehaviors);
    const Range explicits = range(XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS, q.firstKeyExplicit, q.nKeyExplicit);
    const Range modmap = range(XCB_XKB_MAP_PART_MODIFIER_MAP, q.firstModMapKey, q.nModMapKeys);
    const Range vmodmap = range(XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP, q.firstVModMapKey, q.nVModMapKeys);
    // In full this means all sixteen virtual modifiers, otherwise just those asked for.
    const uint16_t vmods =
        wants(XCB_XKB_MAP_PART_VIRTUAL_MODS) ? (full & XCB_XKB_MAP_PART_VIRTUAL_MODS ? 0xffff : o(q.virtualMods)) : 0;
    const std::vector<uint8_t> modKeys = modMapKeys(modmap);

    // The lists first: the header carries the symbols' total.
    WireWriter body(c.order());
    if (wants(XCB_XKB_MAP_PART_KEY_TYPES)) writeTypes(body, types);
    const uint16_t totalSyms = wants(XCB_XKB_MAP_PART_KEY_SYMS) ? writeSyms(body, syms) : 0;
    if (wants(XCB_XKB_MAP_PART_KEY_ACTIONS)) {
        // One zero count per key: five keys give 5 bytes, padded to 8.
        body.zeros(actions.count);  // no key has actions
        body.pad();
    }
    if (wants(XCB_XKB_MAP_PART_VIRTUAL_MODS)) {
        // One byte per requested modifier: a mask of 0x0005 gives 2 bytes and 2 of padding.
        body.zeros(static_cast<size_t>(std::popcount(vmods)));  // bound to no real modifier
        body.pad();
    }
    if (wants(XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS)) body.pad();
    if (wants(XCB_XKB_MAP_PART_MODIFIER_MAP)) {
        // Pairs of keycode and modifiers: three keys give 6 bytes, padded to 8.
        for (uint8_t kc : modKeys) {
            body.card8(kc);
            body.card8(keyboard().modifiersOf(kc));
        }
        body.pad();
    }

    // Zeroed at the start, so the totals of actions, behaviours, explicit components and virtual
    // modifier maps stay 0, in step with the body, which holds no such entries.
    xcb_xkb_get_map_reply_t rep{};
    rep.deviceID = kXkbKeyboardId;
    rep.minKeyCode = kMinKeycode;
    rep.maxKeyCode = kMaxKeycode;
    rep.present = o(present);
    rep.firstType = static_cast<uint8_t>(types.first);
    rep.nTypes = static_cast<uint8_t>(types.count);
    // The size of the whole table, even when only some of the types are sent.
    rep.totalTypes = static_cast<uint8_t>(xkbKeyTypes().size());
    rep.firstKeySym = static_cast<uint8_t>(syms.first);
    rep.totalSyms = o(totalSyms);
    rep.nKeySyms = static_cast<uint8_t>(syms.count);
    rep.firstKeyAction = static_cast<uint8_t>(actions.first);
    rep.nKeyActions = static_cast<uint8_t>(actions.count);
    rep.firstKeyBehavior = static_cast<uint8_t>(behaviors.first);
    rep.nKeyBehaviors = static_cast<uint8_t>(behaviors.count);
    rep.firstKeyExplicit = static_cast<uint8_t>(explicits.first);
    rep.nKeyExplicit = static_cast<uint8_t>(explicits.count);
    rep.firstModMapKey = static_cast<uint8_t>(modmap.first);
    rep.nModMapKeys = static_cast<uint8_t>(modmap.count);
    rep.totalModMapKeys = static_cast<uint8_t>(modKeys.size());
    rep.firstVModMapKey = static_cast<uint8_t>(vmodmap.first);
    rep.nVModMapKeys = static_cast<uint8_t>(vmodmap.count);
    rep.virtualMods = o(vmods);
    WireWriter w = replyWriter(c, rep);
    w.raw(body.bytes());
    c.sendReply(w);
}

}  // namespace em8::dispatch
