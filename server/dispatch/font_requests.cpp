// The font requests: opening and closing fonts by name, what QueryFont,
// QueryTextExtents and the listings report, and the font path.  The fonts
// themselves are the server's (server/fonts.h); this file speaks the wire.
#include <xcb/xproto.h>

#include <algorithm>
#include <string>

#include "atoms.h"
#include "dispatch/reply.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "server.h"

namespace em8::dispatch {
namespace {

using server::FontInfo;
using server::FontStatus;

// A STR of a listing holds at most 255 bytes: longer names are not sent.
constexpr std::size_t kMaxListedName = 255;

// Any status other than the two tested becomes a Name error, Success included, so call this only
// after a failure. BadValue reports 0 because the status does not carry the offending value.
[[noreturn]] void failWith(FontStatus s) {
    if (s == FontStatus::BadAlloc) badAlloc();
    if (s == FontStatus::BadValue) badValue(0);
    fail(XCB_NAME);
}

// A FONTABLE: a font, or the font a GC holds.
FontPtr lookupFontable(uint32_t id) {
    auto r = lookupVisible(id);
    if (r && r->type == RT_FONT) return static_cast<FontPtr>(r->value);
    // The type decides the cast, so it must be tested first. For a GC the answer is the font it
    // holds at this moment.
    if (r && r->type == RT_GC) return static_cast<GCPtr>(r->value)->font;
    fail(XCB_FONT, id);
}

// The values are placed by position, so their order must stay that of xcb_charinfo_t's members.
xcb_charinfo_t wireCharInfo(const ByteOrder &o, const xCharInfo &m) {
    return {o(m.leftSideBearing), o(m.rightSideBearing), o(m.characterWidth),
            o(m.ascent),          o(m.descent),          o(m.attributes)};
}

// QueryFont's and ListFontsWithInfo's replies share their layout up to
// the property count; the fields are filled the same way.
template <class Reply>
void fillInfo(const ByteOrder &o, const FontInfo &info, Reply &rep) {
    rep.min_bounds = wireCharInfo(o, info.minBounds);
    rep.max_bounds = wireCharInfo(o, info.maxBounds);
    rep.min_char_or_byte2 = o(info.minCharOrByte2);
    rep.max_char_or_byte2 = o(info.maxCharOrByte2);
    rep.default_char = o(info.defaultChar);
    // Must match the number of pairs putProperties writes after the reply, since the client uses
    // it to find where the properties end.
    rep.properties_len = o(static_cast<uint16_t>(info.properties.size()));
    rep.draw_direction = static_cast<uint8_t>(info.drawDirection);
    rep.min_byte1 = info.minByte1;
    rep.max_byte1 = info.maxByte1;
    rep.all_chars_exist = info.allCharsExist;
    rep.font_ascent = o(info.fontAscent);
    rep.font_descent = o(info.fontDescent);
}

// An atom of the server's table, which InternAtom and GetAtomName share.
uint32_t atomOf(const std::string &name) {
    // Zero is never a valid atom, so it is reported as an allocation failure.
    if (server::Atom a = server::InternAtom(name)) return a;
    badAlloc();
}

// FONTPROPs: the name's atom, then the value (a string's atom).
void putProperties(WireWriter &w, const FontInfo &info) {
    // Each property takes 8 bytes, so three of them add 24 to the reply.
    for (const auto &p : info.properties) {
        w.card32(atomOf(p.name));
        w.card32(p.isString ? atomOf(p.text) : p.value);
    }
}

// Each string is a length byte and its characters, with no terminator, and padding comes once
// after the last: "fixed" and "9x15" take 6 + 5 = 11 bytes, then one pad byte. Names must be at
// most 255 bytes or the length byte would be cut short, so callers filter them with listable
// first.
void putStrings(WireWriter &w, const std::vector<std::string> &names) {
    for (const std::string &n : names) {
        w.card8(static_cast<uint8_t>(n.size()));
        w.string(n);
    }
    w.pad();
}

void freeFont(uint32_t, void *value) { server::CloseFont(static_cast<FontPtr>(value)); }

void openFont(Client &c, const Request &r) {
    auto q = r.fixed<xcb_open_font_request_t>();
    uint16_t n = r.order()(q.name_len);
    r.requireSize(sizeof q + n);
    uint32_t fid = r.order()(q.fid);
    // The id is checked before the font is opened, so a bad id cannot leave an open font that no
    // resource owns.
    checkNewID(c, fid, RT_FONT);
    server::OpenFontResult f = server::OpenFont(r.string(sizeof q, n));
    if (!f.font) failWith(f.status);
    // From here the resource table holds the font, and freeFont closes it when the id is freed.
    server::AddResource(fid, RT_FONT, f.font);
}

void closeFont(Client &, const Request &r) {
    r.requireSize(8);
    uint32_t fid = r.card32(4);
    // The result is not needed; the call is there to raise a Font error for an id that is not a
    // font. A GC's id will not do here, unlike in QueryFont.
    lookupTyped(fid, RT_FONT, XCB_FONT);
    freeResource(fid);
}

void queryFont(Client &c, const Request &r) {
    r.requireSize(8);
    FontPtr font = lookupFontable(r.card32(4));
    const FontInfo *info = server::QueryFontInfo(font);
    if (!info) fail(XCB_FONT, r.card32(4));
    const ByteOrder &o = c.order();
    std::vector<xCharInfo> chars = server::QueryFontCharInfos(font);
    xcb_query_font_reply_t rep{};
    fillInfo(o, *info, rep);
    rep.char_infos_len = o(static_cast<uint32_t>(chars.size()));
    WireWriter w = replyWriter(c, rep);
    // The order is fixed by the protocol: the properties directly after the fixed part, then the
    // character infos counted in char_infos_len.
    putProperties(w, *info);
    for (const xCharInfo &m : chars) w.put(wireCharInfo(o, m));
    c.sendReply(w);
}

void queryTextExtents(Client &c, const Request &r) {
    auto q = r.fixed<xcb_query_text_extents_request_t>();
    r.requireAtLeast(sizeof q);
    // CHAR2Bs fill the request, less one pad char when odd-length is set.
    std::size_t count = (r.size() - sizeof q) / 2;
    // Three characters take 6 bytes and 2 of padding after the 8-byte header: a request of 16
    // bytes gives a count of 4, and odd_length brings it down to 3. With a count of 0 there is
    // nothing to take away and the subtraction would wrap, hence the length error.
    if (q.odd_length) {
        if (count == 0) badLength();
        --count;
    }
    FontPtr font = lookupFontable(r.order()(q.font));
    std::vector<uint16_t> chars(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto b = r.bytes(sizeof q + 2 * i, 2);
        // A CHAR2B is a pair of bytes with the high one first, whatever the client's byte order,
        // so r.order() is not used: 0x30 0x42 gives 0x3042.
        chars[i] = static_cast<uint16_t>(b[0] << 8 | b[1]);
    }
    server::TextExtents t = server::QueryTextExtents(font, chars);
    const ByteOrder &o = c.order();
    xcb_query_text_extents_reply_t rep{};
    rep.draw_direction = static_cast<uint8_t>(t.drawDirection);
    rep.font_ascent = o(t.fontAscent);
    rep.font_descent = o(t.fontDescent);
    rep.overall_ascent = o(t.overallAscent);
    rep.overall_descent = o(t.overallDescent);
    rep.overall_width = o(t.overallWidth);
    rep.overall_left = o(t.overallLeft);
    rep.overall_right = o(t.overallRight);
    sendReply(c, rep);
}

// Must run before the names are counted, so that the count in the reply agrees with the strings
// that follow it. ListFonts and GetFontPath share it.
std::vector<std::string> listable(std::vector<std::string> names) {
    std::erase_if(names, [](const std::string &n) { return n.size() > kMaxListedName; });
    return names;
}

void listFonts(Client &c, const Request &r) {
    auto q = r.fixed<xcb_list_fonts_request_t>();
    uint16_t n = r.order()(q.pattern_len);
    r.requireSize(sizeof q + n);
    // The client's limit goes to the server's listing and the filter runs on the result, so
    // dropped names are not made up for by others.
    std::vector<std::string> names =
        listable(server::ListFonts(r.string(sizeof q, n), r.order()(q.max_names)));
    xcb_list_fonts_reply_t rep{};
    rep.names_len = c.order()(static_cast<uint16_t>(names.size()));
    WireWriter w = replyWriter(c, rep);
    putStrings(w, names);
    c.sendReply(w);
}

// One reply per font, then one with an empty name that ends the series.
void listFontsWithInfo(Client &c, const Request &r) {
    auto q = r.fixed<xcb_list_fonts_with_info_request_t>();
    uint16_t n = r.order()(q.pattern_len);
    r.requireSize(sizeof q + n);
    std::vector<server::FontNameInfo> fonts =
        server::ListFontsWithInfo(r.string(sizeof q, n), r.order()(q.max_names));
    // Filtered before the loop because replies_hint counts down from the size: three fonts send 2,
    // 1 and 0.
    std::erase_if(fonts, [](const auto &f) { return f.name.size() > kMaxListedName; });
    const ByteOrder &o = c.order();
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        xcb_list_fonts_with_info_reply_t rep{};
        fillInfo(o, fonts[i].info, rep);
        rep.name_len = static_cast<uint8_t>(fonts[i].name.size());
        rep.replies_hint = o(static_cast<uint32_t>(fonts.size() - i - 1));
        WireWriter w = replyWriter(c, rep);
        putProperties(w, fonts[i].info);
        w.string(fonts[i].name);
        w.pad();
        c.sendReply(w);
    }
    // All zero, so its name length of 0 marks the end. It is sent even when no font matched, and
    // is then the only reply.
    xcb_list_fonts_with_info_reply_t last{};
    sendReply(c, last);
}

void setFontPath(Client &, const Request &r) {
    auto q = r.fixed<xcb_set_font_path_request_t>();
    r.requireAtLeast(sizeof q);
    std::vector<std::string> path;
    // Offset of the next length byte. Strings of 5 and 3 bytes move it from 8 to 14 and then 18;
    // rounded up to a multiple of four, the request must be exactly 20 bytes.
    std::size_t at = sizeof q;
    for (uint16_t i = 0, count = r.order()(q.font_qty); i < count; ++i) {
        uint8_t len = r.card8(at);
        path.emplace_back(r.string(at + 1, len));
        at += 1 + len;
    }
    // What follows the strings is padding only.
    if (r.size() != ((at + 3) & ~std::size_t{3})) badLength();
    // Reached only after the whole request has been read and its length checked, so a malformed
    // one leaves the font path as it was.
    if (FontStatus s = server::SetFontPath(path); s != FontStatus::Success) failWith(s);
}

void getFontPath(Client &c, const Request &r) {
    r.requireSize(4);
    std::vector<std::string> path = listable(server::GetFontPath());
    xcb_get_font_path_reply_t rep{};
    rep.path_len = c.order()(static_cast<uint16_t>(path.size()));
    WireWriter w = replyWriter(c, rep);
    putStrings(w, path);
    c.sendReply(w);
}

constexpr RequestEntry kRequests[] = {
    {XCB_OPEN_FONT, "OpenFont", openFont},
    {XCB_CLOSE_FONT, "CloseFont", closeFont},
    {XCB_QUERY_FONT, "QueryFont", queryFont},
    {XCB_QUERY_TEXT_EXTENTS, "QueryTextExtents", queryTextExtents},
    {XCB_LIST_FONTS, "ListFonts", listFonts},
    {XCB_LIST_FONTS_WITH_INFO, "ListFontsWithInfo", listFontsWithInfo},
    {XCB_SET_FONT_PATH, "SetFontPath", setFontPath},
    {XCB_GET_FONT_PATH, "GetFontPath", getFontPath},
};

}  // namespace

// Registering the freer is a side effect of asking for the table, so this must be called before
// any font id can be freed.
std::span<const RequestEntry> fontRequests() {
    // A font id freed by CloseFont or with its client drops its reference.
    setResourceFreer(RT_FONT, freeFont);
    return kRequests;
}

}  // namespace em8::dispatch
