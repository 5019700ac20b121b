#include "dispatch/xkb_events.h"

#include "dispatch/xkb_wire.h"

#include <array>
#include <map>

#include "dispatch/xkb.h"
#include "dispatch/xserver.h"

namespace em8::dispatch {
namespace {

constexpr int kEventKinds = 12;  // NewKeyboardNotify .. ExtensionDeviceNotify

// The detail bits each kind has, and how wide its fields are in a
// SelectEvents request (MapNotify's are in the fixed part).
struct KindInfo {
    uint32_t all;
    uint8_t width;  // bytes of each of affect and details
};
constexpr std::array<KindInfo, kEventKinds> kKinds = {{
    {0x0007, 2},      // NewKeyboardNotify: Keycodes, Geometry, DeviceID
    {0x00ff, 0},      // MapNotify: the map parts
    {0x3fff, 2},      // StateNotify: the state components
    {0xf8001fff, 4},  // ControlsNotify: the boolean controls and the others
    {0xffffffff, 4},  // IndicatorStateNotify: per indicator
    {0xffffffff, 4},  // IndicatorMapNotify: per indicator
    {0x3fff, 2},      // NamesNotify: the name parts
    {0x03, 1},        // CompatMapNotify: SymInterp, GroupCompat
    {0x01, 1},        // BellNotify
    {0x01, 1},        // ActionMessage
    {0x07ff, 2},      // AccessXNotify
    {0x07ff, 2},      // ExtensionDeviceNotify
}};

using Details = std::array<uint32_t, kEventKinds>;

std::map<int, Details> &selections() {
    static std::map<int, Details> s;
    return s;
}

uint32_t readField(const Request &r, size_t offset, uint8_t width) {
    return width == 1 ? r.card8(offset) : width == 2 ? r.card16(offset) : r.card32(offset);
}

// New details from affect/value: bits outside affect may not be given.
uint32_t changedDetails(uint32_t old, uint32_t affect, uint32_t value) {
    if (value & ~affect) badMatch();
    return (old & ~affect) | (value & affect);
}

}  // namespace

void checkXkbKeyboard(uint16_t deviceSpec) {
    if (deviceSpec != XCB_XKB_ID_USE_CORE_KBD && deviceSpec != kXkbKeyboardId) fail(kXkbFirstError, deviceSpec);
}

void xkbSelectEvents(Client &c, const Request &r) {
    auto q = r.fixed<xcb_xkb_select_events_request_t>();
    const auto &o = r.order();
    checkXkbKeyboard(o(q.deviceSpec));
    const uint16_t which = o(q.affectWhich), clear = o(q.clear), selectAll = o(q.selectAll);
    if ((clear | selectAll) & ~which) badMatch();
    if (which & ~((1u << kEventKinds) - 1)) badValue(which);
    Details d = selections()[c.index()];
    size_t offset = sizeof q;
    for (int kind = 0; kind < kEventKinds; ++kind) {
        const uint32_t bit = 1u << kind;
        if (!(which & bit)) continue;
        const KindInfo &info = kKinds[static_cast<size_t>(kind)];
        if (clear & bit) {
            d[static_cast<size_t>(kind)] = 0;
        } else if (selectAll & bit) {
            d[static_cast<size_t>(kind)] = info.all;
        } else if (kind == XCB_XKB_MAP_NOTIFY) {
            d[1] = changedDetails(d[1], o(q.affectMap), o(q.map));
        } else {
            const uint32_t affect = readField(r, offset, info.width);
            const uint32_t value = readField(r, offset + info.width, info.width);
            offset += 2u * info.width;
            d[static_cast<size_t>(kind)] = changedDetails(d[static_cast<size_t>(kind)], affect, value);
        }
    }
    r.requireSize(offset);
    selections()[c.index()] = d;
}

void sendXkbEvent(uint8_t xkbType, uint32_t details, const EventBuilder &build) {
    for (const auto &[index, d] : selections()) {
        if (!(d[xkbType] & details)) continue;
        if (Client *c = xserver().client(index)) deliverToClient(*c, build);
    }
}

void forgetXkbSelections(int client) { selections().erase(client); }
void resetXkbSelections() { selections().clear(); }

}  // namespace em8::dispatch
