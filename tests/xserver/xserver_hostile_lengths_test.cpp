// Requests whose length word disagrees with their content: shorter than
// their fixed part, longer than a request of fixed size, lists and strings
// that run past the end, value-lists with more (or fewer) values than the
// mask has bits.  Each ends with the error Xvfb gives (BadLength, or what
// it checks first), the connection goes on, and the survivor's window and
// pixels are intact.
#include <gtest/gtest.h>

#include "xserver_hostile_cases.h"

namespace {

using em8::test::HostileCase;
using em8::test::RawClient;
using em8::test::request;
using em8::test::Resources;
using em8::test::wireWords;
using Bytes = std::vector<uint8_t>;

// The values are sent as given and are not matched to the mask, so a caller can make the two
// disagree. When words is set, it is passed on for the length word, which lets a request claim to
// be shorter than its own fixed part: the case with 4 stands against a fixed part of 8 words.
Bytes createWindow(const RawClient &c, const Resources &r, uint32_t mask, std::vector<uint32_t> values,
                   std::optional<uint16_t> words = std::nullopt) {
    xcb_create_window_request_t q{};
    q.major_opcode = XCB_CREATE_WINDOW;
    q.wid = c.wire(r.window + 100);
    q.parent = c.wire(r.root);
    q.width = q.height = c.wire<uint16_t>(5);
    q.value_mask = c.wire(mask);
    return request(c, q, wireWords(c, values), words);
}

// The count of values is free of the mask. The mask 0x7fffff has 23 bits set, one for each
// component of a GC, and is sent with no value at all.
Bytes changeGC(const RawClient &c, const Resources &r, uint32_t mask, std::vector<uint32_t> values) {
    xcb_change_gc_request_t q{};
    q.major_opcode = XCB_CHANGE_GC;
    q.gc = c.wire(r.gc);
    q.value_mask = c.wire(mask);
    return request(c, q, wireWords(c, values));
}

// Only the mask is 16 bits wide; each value still takes a full 32-bit word on the wire, so two
// values are 8 bytes.
Bytes configure(const RawClient &c, const Resources &r, uint16_t mask, std::vector<uint32_t> values) {
    xcb_configure_window_request_t q{};
    q.major_opcode = XCB_CONFIGURE_WINDOW;
    q.window = c.wire(r.window);
    q.value_mask = c.wire(mask);
    return request(c, q, wireWords(c, values));
}

// A rectangle is 8 bytes. A tail of 12 is one and a half and a tail of 4 is a half; both are whole
// words, so the length word can state them exactly and only the split rectangle is wrong. The
// drawable and the GC are real.
Bytes fillRectangles(const RawClient &c, const Resources &r, size_t tailBytes) {
    xcb_poly_fill_rectangle_request_t q{};
    q.major_opcode = XCB_POLY_FILL_RECTANGLE;
    q.drawable = c.wire(r.pixmap);
    q.gc = c.wire(r.gc);
    return request(c, q, Bytes(tailBytes, 1));
}

// The name length is stated apart from the string really sent. "SHORT" pads to 8 bytes against a
// stated 100, and "LONGER_NAME" pads to 12 where a stated 2 needs only 4, so the request errs once
// each way.
Bytes internAtom(const RawClient &c, uint16_t nameLength, const std::string &sent) {
    xcb_intern_atom_request_t q{};
    q.major_opcode = XCB_INTERN_ATOM;
    q.name_len = c.wire(nameLength);
    return request(c, q, em8::test::paddedString(sent));
}

// The count is in units of the format, not in bytes: 1000 units of 32 bits claim 4000 bytes
// against the 4 sent. The count 0x40000001 times 4 is 0x100000004, which cut to 32 bits is 4, just
// what is sent, so a server that multiplies in 32 bits would find the length right.
Bytes changeProperty(const RawClient &c, const Resources &r, uint8_t format, uint32_t count, size_t sent) {
    xcb_change_property_request_t q{};
    q.major_opcode = XCB_CHANGE_PROPERTY;
    q.mode = XCB_PROP_MODE_REPLACE;
    q.window = c.wire(r.window);
    q.property = c.wire<uint32_t>(XCB_ATOM_WM_NAME);
    q.type = c.wire<uint32_t>(XCB_ATOM_STRING);
    q.format = format;
    q.data_len = c.wire(count);
    return request(c, q, Bytes(sent, 'x'));
}

// The dashes sent are nonzero, because a zero dash is a BadValue and would give the server another
// reason to refuse.
Bytes setDashes(const RawClient &c, const Resources &r, uint16_t n, size_t sent) {
    xcb_set_dashes_request_t q{};
    q.major_opcode = XCB_SET_DASHES;
    q.gc = c.wire(r.gc);
    q.dashes_len = c.wire(n);
    return request(c, q, Bytes(sent, 2));
}

// The string length is a single byte, so 255 is the most a request can claim; the case claims 200
// and sends 4.
Bytes imageText(const RawClient &c, const Resources &r, uint8_t n, size_t sent) {
    xcb_image_text_8_request_t q{};
    q.major_opcode = XCB_IMAGE_TEXT_8;
    q.string_len = n;
    q.drawable = c.wire(r.pixmap);
    q.gc = c.wire(r.gc);
    return request(c, q, Bytes(sent, 'a'));
}

// The same side serves for width and height. At depth 8 an image of 10 by 10 takes at least 100
// bytes, far more than the 4 sent, while one of 2 by 2 takes far less than 64. The pixmap and the
// GC are real, so the amount of data is what is wrong.
Bytes putImage(const RawClient &c, const Resources &r, uint16_t side, size_t sent) {
    xcb_put_image_request_t q{};
    q.major_opcode = XCB_PUT_IMAGE;
    q.format = XCB_IMAGE_FORMAT_Z_PIXMAP;
    q.drawable = c.wire(r.pixmap);
    q.gc = c.wire(r.gc);
    q.width = q.height = c.wire(side);
    q.depth = 8;
    return request(c, q, Bytes(sent, 3));
}

// A colour item is 12 bytes, so the 8 bytes sent are a whole number of words but not one whole
// item.
Bytes storeColors(const RawClient &c, const Resources &r, size_t sent) {
    xcb_store_colors_request_t q{};
    q.major_opcode = XCB_STORE_COLORS;
    q.cmap = c.wire(r.colormap);
    return request(c, q, Bytes(sent, 0));
}

// An item is a length byte, a delta byte and then its characters. With a length of 50 and 6
// characters sent, the tail is 8 bytes and the item claims 52. The request's own length is
// consistent, so the overrun shows only when the items are walked. A length of 255 would mean a
// font change instead of text.
Bytes polyText(const RawClient &c, const Resources &r, uint8_t itemLength, size_t sent) {
    xcb_poly_text_8_request_t q{};
    q.major_opcode = XCB_POLY_TEXT_8;
    q.drawable = c.wire(r.pixmap);
    q.gc = c.wire(r.gc);
    // The braces make a vector of two bytes, the length and a delta of 0; parentheses would make
    // itemLength zeros instead. The resize below keeps these two and appends the characters.
    Bytes items{itemLength, 0};
    items.resize(2 + sent, 'b');
    return request(c, q, items);
}

Bytes setClipRectangles(const RawClient &c, const Resources &r, size_t sent) {
    xcb_set_clip_rectangles_request_t q{};
    q.major_opcode = XCB_SET_CLIP_RECTANGLES;
    q.gc = c.wire(r.gc);
    return request(c, q, Bytes(sent, 1));
}

// Two pixels always follow the fixed part, and only the stated length changes. The case passes 1
// word, although the fixed part alone is 2.
Bytes queryColors(const RawClient &c, const Resources &r, std::optional<uint16_t> words) {
    xcb_query_colors_request_t q{};
    q.major_opcode = XCB_QUERY_COLORS;
    q.cmap = c.wire(r.defaultColormap);
    return request(c, q, wireWords(c, {0, 1}), words);
}

// The new font's id is one derived from the client's own, so the name length is what the server
// has to object to: 300 claimed against the 8 bytes that "fixed" pads to.
Bytes openFont(const RawClient &c, const Resources &r, uint16_t nameLength, const std::string &sent) {
    xcb_open_font_request_t q{};
    q.major_opcode = XCB_OPEN_FONT;
    q.fid = c.wire(r.font + 100);
    q.name_len = c.wire(nameLength);
    return request(c, q, em8::test::paddedString(sent));
}

// Three bits ask for three values, and the cases send one or two. The three are two pixels and an
// event mask, none of them an id, so a short list cannot turn into an error about a resource.
const uint32_t kThreeBits = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK;

// The rows go by the kind of lie: a length too short, one too long, lists that overrun, then masks
// against values. None carries the optional third field, so the id in the error is compared in the
// ordinary way.
const HostileCase kCases[] = {
    // Shorter than the fixed part.
    {"CreateWindowShorterThanItsFixedPart",
     [](const RawClient &c, const Resources &r) { return createWindow(c, r, 0, {}, 4); }},
    {"MapWindowOfOneWord", [](const RawClient &c, const Resources &r) {
         // Cuts an ordinary MapWindow down to its 4-byte header. The length in the header must be
         // cut with it: left at 2 words, it would make the server take the next request's first 4
         // bytes as the window.
         auto b = em8::test::withId(c, XCB_MAP_WINDOW, r.window);
         b.resize(4);
         // The length word is bytes 2 and 3 of the header and is in the client's byte order, hence
         // c.wire. It is copied in as bytes because the buffer is one of bytes.
         const uint16_t one = c.wire<uint16_t>(1);
         std::memcpy(b.data() + 2, &one, 2);
         return b;
     }},
    {"QueryColorsShorterThanItsFixedPart", [](const RawClient &c, const Resources &r) { return queryColors(c, r, 1); }},
    // Longer than a request of fixed size.
    {"MapWindowWithAnExtraWord", [](const RawClient &c, const Resources &r) {
         // The window is a real one, so without the length check the request would succeed; only
         // the third word, where the request has two, can make it fail.
         xcb_map_window_request_t q{};
         q.major_opcode = XCB_MAP_WINDOW;
         q.window = c.wire(r.window);
         return request(c, q, wireWords(c, {0}));
     }},
    {"GetGeometryWithTwoExtraWords", [](const RawClient &c, const Resources &r) {
         xcb_get_geometry_request_t q{};
         q.major_opcode = XCB_GET_GEOMETRY;
         q.drawable = c.wire(r.window);
         return request(c, q, wireWords(c, {0, 0}));
     }},
    {"FreePixmapWithAnExtraWord", [](const RawClient &c, const Resources &r) {
         // Names the client's real pixmap, so a server that skipped the length check would free
         // it.
         xcb_free_pixmap_request_t q{};
         q.major_opcode = XCB_FREE_PIXMAP;
         q.pixmap = c.wire(r.pixmap);
         return request(c, q, wireWords(c, {0}));
     }},
    // Lists and strings that run past the end.
    {"FillRectanglesWithHalfARectangle", [](const RawClient &c, const Resources &r) { return fillRectangles(c, r, 12); }},
    {"InternAtomNamePastTheEnd", [](const RawClient &c, const Resources &) { return internAtom(c, 100, "SHORT"); }},
    {"InternAtomNameShorterThanSent", [](const RawClient &c, const Resources &) { return internAtom(c, 2, "LONGER_NAME"); }},
    {"ChangePropertyDataPastTheEnd", [](const RawClient &c, const Resources &r) { return changeProperty(c, r, 32, 1000, 4); }},
    {"ChangePropertyCountTimesFormatOverflows",
     [](const RawClient &c, const Resources &r) { return changeProperty(c, r, 32, 0x40000001u, 4); }},
    {"SetDashesPastTheEnd", [](const RawClient &c, const Resources &r) { return setDashes(c, r, 100, 4); }},
    {"ImageTextPastTheEnd", [](const RawClient &c, const Resources &r) { return imageText(c, r, 200, 4); }},
    {"PutImageDataShorterThanTheImage", [](const RawClient &c, const Resources &r) { return putImage(c, r, 10, 4); }},
    {"PutImageDataLongerThanTheImage", [](const RawClient &c, const Resources &r) { return putImage(c, r, 2, 64); }},
    {"StoreColorsWithHalfAnItem", [](const RawClient &c, const Resources &r) { return storeColors(c, r, 8); }},
    {"PolyTextItemPastTheEnd", [](const RawClient &c, const Resources &r) { return polyText(c, r, 50, 6); }},
    {"SetClipRectanglesWithHalfARectangle", [](const RawClient &c, const Resources &r) { return setClipRectangles(c, r, 4); }},
    {"OpenFontNamePastTheEnd", [](const RawClient &c, const Resources &r) { return openFont(c, r, 300, "fixed"); }},
    {"ListFontsPatternPastTheEnd", [](const RawClient &c, const Resources &) {
         // The pattern claims 64 bytes, and "*" pads to 4. Matching by the stated length would
         // read on into whatever follows the request.
         xcb_list_fonts_request_t q{};
         q.major_opcode = XCB_LIST_FONTS;
         q.max_names = c.wire<uint16_t>(5);
         q.pattern_len = c.wire<uint16_t>(64);
         return request(c, q, em8::test::paddedString("*"));
     }},
    {"RotatePropertiesListPastTheEnd", [](const RawClient &c, const Resources &r) {
         // Ten atoms are claimed and one is sent. The delta is nonzero, so the request is not one
         // that would have nothing to do.
         xcb_rotate_properties_request_t q{};
         q.major_opcode = XCB_ROTATE_PROPERTIES;
         q.window = c.wire(r.window);
         q.atoms_len = c.wire<uint16_t>(10);
         q.delta = c.wire<int16_t>(1);
         return request(c, q, wireWords(c, {XCB_ATOM_WM_NAME}));
     }},
    {"ChangeKeyboardMappingPastTheEnd", [](const RawClient &c, const Resources &) {
         // Four keycodes of two keysyms each make 8 keysyms, 32 bytes, and two keysyms are sent.
         // Keycodes 10 to 13 are in the legal range, so the range check does not stand in for the
         // length check.
         xcb_change_keyboard_mapping_request_t q{};
         q.major_opcode = XCB_CHANGE_KEYBOARD_MAPPING;
         q.keycode_count = 4;
         q.first_keycode = 10;
         q.keysyms_per_keycode = 2;
         return request(c, q, wireWords(c, {0x61, 0x41}));
     }},
    {"SetFontPathPastTheEnd", [](const RawClient &c, const Resources &) {
         // Wrong in two ways at once: the first string claims 40 bytes with 3 behind it, and two
         // more strings are promised after it. The walk through the strings has to check the end
         // at each length byte.
         xcb_set_font_path_request_t q{};
         q.major_opcode = XCB_SET_FONT_PATH;
         q.font_qty = c.wire<uint16_t>(3);
         return request(c, q, Bytes{40, 'a', 'b', 'c'});
     }},
    {"ChangeHostsAddressPastTheEnd", [](const RawClient &c, const Resources &) {
         // An Internet address is 4 bytes, and 4 are sent, but the request claims 16. The lengths
         // are checked against the request as well as against the family.
         xcb_change_hosts_request_t q{};
         q.major_opcode = XCB_CHANGE_HOSTS;
         q.mode = XCB_HOST_MODE_INSERT;
         q.family = XCB_FAMILY_INTERNET;
         q.address_len = c.wire<uint16_t>(16);
         return request(c, q, Bytes{127, 0, 0, 1});
     }},
    {"QueryTextExtentsOfNoWhole16BitCharacter", [](const RawClient &c, const Resources &r) {
         // The odd flag says that the last character is only padding, but there is no string. From
         // a length of 2 words the count would come to (2 - 2) * 2 - 1 = -1, which must not reach
         // the loop over the characters.
         xcb_query_text_extents_request_t q{};
         q.major_opcode = XCB_QUERY_TEXT_EXTENTS;
         q.odd_length = 1;
         q.font = c.wire(r.font);
         return request(c, q, Bytes{});
     }},
    // Value-lists and the bits of their masks.
    {"CreateWindowMaskWithMoreBitsThanValues",
     [](const RawClient &c, const Resources &r) { return createWindow(c, r, kThreeBits, {1}); }},
    {"CreateWindowMoreValuesThanBits",
     [](const RawClient &c, const Resources &r) { return createWindow(c, r, XCB_CW_BACK_PIXEL, {1, 2, 3}); }},
    {"ChangeGCMaskWithMoreBitsThanValues", [](const RawClient &c, const Resources &r) {
         return changeGC(c, r, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_LINE_WIDTH, {1});
     }},
    {"ChangeGCEveryBitNoValue", [](const RawClient &c, const Resources &r) { return changeGC(c, r, 0x7fffff, {}); }},
    {"ConfigureWindowMaskWithMoreBitsThanValues", [](const RawClient &c, const Resources &r) {
         return configure(c, r, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH, {1, 2});
     }},
    {"ConfigureWindowMoreValuesThanBits",
     [](const RawClient &c, const Resources &r) { return configure(c, r, XCB_CONFIG_WINDOW_X, {1, 2, 3, 4}); }},
    {"ChangeKeyboardControlMaskWithMoreBitsThanValues", [](const RawClient &c, const Resources &) {
         xcb_change_keyboard_control_request_t q{};
         q.major_opcode = XCB_CHANGE_KEYBOARD_CONTROL;
         q.value_mask = c.wire<uint32_t>(XCB_KB_KEY_CLICK_PERCENT | XCB_KB_BELL_PERCENT | XCB_KB_BELL_PITCH);
         return request(c, q, wireWords(c, {10}));
     }},
    {"ChangeWindowAttributesMaskWithMoreBitsThanValues", [](const RawClient &c, const Resources &r) {
         // Only the last of three values is missing. The server must settle the count before it
         // applies the first two, or the window is left half changed.
         xcb_change_window_attributes_request_t q{};
         q.major_opcode = XCB_CHANGE_WINDOW_ATTRIBUTES;
         q.window = c.wire(r.window);
         q.value_mask = c.wire(kThreeBits);
         return request(c, q, wireWords(c, {1, 2}));
     }},
    // Several lies in a row, each answered with its own error.
    {"ThreeLiesInARow", [](const RawClient &c, const Resources &r) {
         // Each of the three has its own kind of lie: a value list too short, half a rectangle and
         // a name of 9999 bytes. Their real lengths are stated in the length words, so the server
         // can find the start of the next request after refusing one.
         Bytes b = createWindow(c, r, kThreeBits, {1});
         for (const Bytes &more : {fillRectangles(c, r, 4), internAtom(c, 9999, "X")})
             b.insert(b.end(), more.begin(), more.end());
         return b;
     }},
};

// Uses the shared fixture unchanged; the name keeps these cases apart from the ids table, which is
// run the same way.
class XserverHostileLengths : public em8::test::HostileCaseTest {};

TEST_P(XserverHostileLengths, AnsweredAsXvfbAnswersAndTheOthersAreIntact) { expectAnsweredAsOnXvfb(); }

// The row's name is used as it stands for the test's name, so two rows must not share one.
INSTANTIATE_TEST_SUITE_P(Lies, XserverHostileLengths, ::testing::ValuesIn(kCases),
                         [](const auto &p) { return std::string(p.param.name); });

}  // namespace
