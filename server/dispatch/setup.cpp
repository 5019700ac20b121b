/*
 * Answers the first bytes a client sends, before ordinary requests are possible. handleSetup waits
 * until the whole set-up request is buffered, adopts the client's byte order, checks version and
 * authorisation, and writes either a refusal or an acceptance. The acceptance is built front to
 * back by a WireWriter: fixed part, vendor, pixmap formats, then each screen with its depths and
 * visuals. Counts in the fixed records must match what is written after them, since a client finds
 * each record by walking them.
 */
#include "dispatch/setup.h"

#include <xcb/xproto.h>

#include <cstring>
#include <string_view>

#include "dispatch/window_state.h"
#include "dispatch/wire_writer.h"
#include "server.h"

namespace em8::dispatch {
namespace {

constexpr std::string_view kVendor = "em8";
constexpr uint32_t kRelease = 10000;
constexpr uint8_t kMinKeycode = 8, kMaxKeycode = 255;

// 25.4 mm per 96 pixels is 254/960, and adding 480 rounds to the nearest: 1920 pixels give 508 mm,
// 1024 give 271.
uint16_t millimetres(int pixels) { return static_cast<uint16_t>((pixels * 254 + 480) / 960); }  // 96 dpi

void putVisual(WireWriter &w, const VisualRec &v) {
    const ByteOrder &o = w.order();
    xcb_visualtype_t t{};
    t.visual_id = o(v.vid);
    t._class = static_cast<uint8_t>(v.c_class);
    t.bits_per_rgb_value = static_cast<uint8_t>(v.bitsPerRGBValue);
    t.colormap_entries = o(static_cast<uint16_t>(v.ColormapEntries));
    t.red_mask = o(v.redMask);
    t.green_mask = o(v.greenMask);
    t.blue_mask = o(v.blueMask);
    w.put(t);
}

void putScreen(WireWriter &w, ScreenPtr pScreen) {
    const ByteOrder &o = w.order();
    xcb_screen_t s{};
    WindowPtr root = pScreen->root;
    s.root = o(root->drawable.id);
    s.default_colormap = o(pScreen->defColormap);
    s.white_pixel = o(pScreen->whitePixel);
    s.black_pixel = o(pScreen->blackPixel);
    s.current_input_masks = o(windowState(root).allMasks());
    s.width_in_pixels = o(pScreen->width);
    s.height_in_pixels = o(pScreen->height);
    s.width_in_millimeters = o(millimetres(pScreen->width));
    s.height_in_millimeters = o(millimetres(pScreen->height));
    // One colormap is installed at a time, so minimum and maximum are both 1.
    s.min_installed_maps = o(uint16_t{1});
    s.max_installed_maps = o(uint16_t{1});
    s.root_visual = o(root->optional->visual->vid);
    s.backing_stores = XCB_BACKING_STORE_NOT_USEFUL;
    s.save_unders = 0;
    s.root_depth = pScreen->rootDepth;
    // Must equal the number of depth records written below: 8 and 1.
    s.allowed_depths_len = 2;
    w.put(s);

    xcb_depth_t d8{};
    d8.depth = 8;
    // Counts the default visual too. It is written first and then skipped by address in the loop,
    // so the total is right as long as the root's visual points into pScreen->visuals.
    d8.visuals_len = o(static_cast<uint16_t>(pScreen->numVisuals));
    w.put(d8);
    // The default visual first, as clients that take the first one expect.
    const VisualRec *def = root->optional->visual;
    putVisual(w, *def);
    for (int i = 0; i < pScreen->numVisuals; ++i)
        if (&pScreen->visuals[i] != def) putVisual(w, pScreen->visuals[i]);
    // Depth 1 is for pixmaps only, so its visual count stays 0.
    xcb_depth_t d1{};
    d1.depth = 1;
    w.put(d1);
}

std::vector<uint8_t> acceptance(const Client &client) {
    WireWriter w(client.order());
    const ByteOrder &o = w.order();
    xcb_setup_t s{};
    s.status = 1;
    s.protocol_major_version = o(uint16_t{11});
    s.protocol_minor_version = o(uint16_t{0});
    s.release_number = o(kRelease);
    // The client makes its ids from this base plus bits within the mask, which is what lets the
    // server read the client's index back from an id.
    s.resource_id_base = o(client.resourceBase());
    s.resource_id_mask = o(kClientIdMask);
    s.motion_buffer_size = 0;
    s.vendor_len = o(static_cast<uint16_t>(kVendor.size()));
    // The largest value the 16-bit field holds; longer requests need BIG-REQUESTS.
    s.maximum_request_length = o(uint16_t{65535});
    s.roots_len = static_cast<uint8_t>(server::ScreenCount());
    // Must match the number of depths in the format loop below.
    s.pixmap_formats_len = 2;
    s.image_byte_order = XCB_IMAGE_ORDER_LSB_FIRST;
    // Depth-1 frame-buffer rows are least significant bit first, padded to 32.
    s.bitmap_format_bit_order = XCB_IMAGE_ORDER_LSB_FIRST;
    s.bitmap_format_scanline_unit = 32;
    s.bitmap_format_scanline_pad = 32;
    s.min_keycode = kMinKeycode;
    s.max_keycode = kMaxKeycode;
    w.put(s);
    w.string(kVendor);
    w.pad();
    for (uint8_t depth : {uint8_t{1}, uint8_t{8}}) {
        xcb_format_t f{};
        f.depth = depth;
        f.bits_per_pixel = depth;
        f.scanline_pad = 32;
        w.put(f);
    }
    for (int n = 0; n < server::ScreenCount(); ++n) putScreen(w, server::GetScreen(n));
    // The length counts the 4-byte units after the first 8 bytes.
    std::vector<uint8_t> &b = w.bytes();
    // Filled in last, when the size is known. Bytes 6 and 7 are the length field: with one screen
    // of one visual the answer is 140 bytes, giving (140 - 8) / 4 = 33. The value is already in
    // the client's order, so it is copied raw.
    const uint16_t len = o(static_cast<uint16_t>((b.size() - 8) / 4));
    std::memcpy(&b[6], &len, 2);
    return std::move(b);
}

std::vector<uint8_t> refusal(const ByteOrder &o, std::string_view reason) {
    WireWriter w(o);
    xcb_setup_failed_t f{};
    f.status = 0;
    // One byte on the wire, so a reason must stay below 256 characters. The length field counts
    // padded 4-byte units: 25 characters give 7.
    f.reason_len = static_cast<uint8_t>(reason.size());
    f.protocol_major_version = o(uint16_t{11});
    f.protocol_minor_version = o(uint16_t{0});
    f.length = o(static_cast<uint16_t>((reason.size() + 3) / 4));
    w.put(f);
    w.string(reason);
    w.pad();
    return std::move(w.bytes());
}

}  // namespace

SetupResult handleSetup(Client &client, const os::Authority &authority) {
    os::Connection &conn = client.connection();
    auto in = conn.input();
    // Returning NeedMore consumes nothing, so the next call starts again from the same first byte
    // with more input behind it.
    if (in.size() < sizeof(xcb_setup_request_t)) return SetupResult::NeedMore;
    xcb_setup_request_t req;
    std::memcpy(&req, in.data(), sizeof req);
    if (req.byte_order != ByteOrder::kMsbFirst && req.byte_order != ByteOrder::kLsbFirst)
        return SetupResult::Refused;  // not an X client: nothing can be said to it
    const ByteOrder order(req.byte_order == ByteOrder::kMsbFirst);
    const size_t nameLen = order(req.authorization_protocol_name_len);
    const size_t dataLen = order(req.authorization_protocol_data_len);
    // Name and data are each padded to 4 bytes: an 18-byte name and 16 bytes of data make 12 + 20
    // + 16 = 48.
    const size_t total = sizeof req + ((nameLen + 3) & ~size_t{3}) + ((dataLen + 3) & ~size_t{3});
    if (in.size() < total) return SetupResult::NeedMore;
    // Must come before acceptance, which writes in the client's order.
    client.setOrder(order);
    // name and data are views into the connection's input, so they may not be used after consume.
    // The reasons are string literals and outlive it.
    const std::string_view name(reinterpret_cast<const char *>(in.data() + sizeof req), nameLen);
    const auto data = in.subspan(sizeof req + ((nameLen + 3) & ~size_t{3}), dataLen);
    std::string_view reason;
    if (order(req.protocol_major_version) != 11) reason = "protocol version mismatch";
    else if (!authority.accepts(conn.local(), name, data))
        reason = authority.usesCookies() ? "Authorization required, but no authorization protocol specified"
                                         : "only local connections are accepted";
    conn.consume(total);
    if (!reason.empty()) {
        conn.write(refusal(order, reason));
        return SetupResult::Refused;
    }
    conn.write(acceptance(client));
    return SetupResult::Accepted;
}

}  // namespace em8::dispatch
