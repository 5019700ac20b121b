// GetNames: the names of the keyboard's parts, its key types and their
// levels, its indicators, its keys and its group, as atoms.  Keys are
// named by their keycode ("I038"): the layout has no physical names.
#include "dispatch/xkb_wire.h"

#include <array>
#include <bit>
#include <cstdio>
#include <string_view>

#include "dispatch/keymap.h"
#include "dispatch/reply.h"
#include "dispatch/xkb_events.h"
#include "dispatch/xkb_map.h"
#include "dispatch/xkb_parts.h"
#include "atoms.h"

namespace em8::dispatch {
namespace {

constexpr uint32_t kAllNameParts = 0x3fff;
// The parts named by one atom each, in the reply's order.
constexpr std::array<std::pair<uint32_t, std::string_view>, 6> kComponentNames = {{
    {XCB_XKB_NAME_DETAIL_KEYCODES, "evdev"},
    {XCB_XKB_NAME_DETAIL_GEOMETRY, "pc(pc105)"},
    {XCB_XKB_NAME_DETAIL_SYMBOLS, "pc+us"},
    {XCB_XKB_NAME_DETAIL_PHYS_SYMBOLS, "pc+us"},
    {XCB_XKB_NAME_DETAIL_TYPES, "complete"},
    {XCB_XKB_NAME_DETAIL_COMPAT, "complete"},
}};
// Indicators 0-2, as GetIndicatorMap describes them.
constexpr std::array<std::string_view, 3> kIndicatorNames = {"Caps Lock", "Num Lock", "Scroll Lock"};
constexpr std::string_view kGroupName = "English (US)";

uint32_t atom(std::string_view name) { return name.empty() ? 0 : server::InternAtom(name); }

}  // namespace

void xkbGetNames(Client &c, const Request &r) {
    const auto q = xkbKeyboardRequest<xcb_xkb_get_names_request_t>(r);
    const auto &o = r.order();
    const uint32_t which = o(q.which);
    if (which & ~kAllNameParts) badValue(which);
    auto wants = [&](uint32_t part) { return (which & part) != 0; };
    auto types = xkbKeyTypes();
    uint16_t levels = 0;
    for (const XkbKeyType &t : types) levels = static_cast<uint16_t>(levels + t.numLevels);

    xcb_xkb_get_names_reply_t rep{};
    rep.deviceID = kXkbKeyboardId;
    rep.which = c.order()(which);
    rep.minKeyCode = kMinKeycode;
    rep.maxKeyCode = kMaxKeycode;
    rep.nTypes = static_cast<uint8_t>(types.size());
    rep.groupNames = wants(XCB_XKB_NAME_DETAIL_GROUP_NAMES) ? 1 : 0;
    rep.firstKey = kMinKeycode;
    rep.nKeys = wants(XCB_XKB_NAME_DETAIL_KEY_NAMES) ? kMaxKeycode - kMinKeycode + 1 : 0;
    rep.indicators = c.order()(wants(XCB_XKB_NAME_DETAIL_INDICATOR_NAMES) ? (1u << kIndicatorNames.size()) - 1 : 0u);
    rep.nKTLevels = c.order()(levels);
    WireWriter w = replyWriter(c, rep);
    for (const auto &[part, name] : kComponentNames)
        if (wants(part)) w.card32(atom(name));
    if (wants(XCB_XKB_NAME_DETAIL_KEY_TYPE_NAMES))
        for (const XkbKeyType &t : types) w.card32(atom(t.name));
    if (wants(XCB_XKB_NAME_DETAIL_KT_LEVEL_NAMES)) {
        for (const XkbKeyType &t : types) w.card8(t.numLevels);
        w.pad();
        for (const XkbKeyType &t : types)
            for (unsigned l = 0; l < t.numLevels; ++l) w.card32(atom(t.levelNames[l]));
    }
    if (wants(XCB_XKB_NAME_DETAIL_INDICATOR_NAMES))
        for (std::string_view n : kIndicatorNames) w.card32(atom(n));
    // No virtual modifiers: their list is empty.
    if (wants(XCB_XKB_NAME_DETAIL_GROUP_NAMES)) w.card32(atom(kGroupName));
    if (wants(XCB_XKB_NAME_DETAIL_KEY_NAMES)) {
        for (unsigned kc = kMinKeycode; kc <= kMaxKeycode; ++kc) {
            char name[5];
            std::snprintf(name, sizeof name, "I%03u", kc);
            w.string({name, 4});
        }
    }
    // No key aliases, no radio groups.
    c.sendReply(w);
}

}  // namespace em8::dispatch
