// The text requests: PolyText8 and PolyText16 (text items with deltas and
// font changes), ImageText8 and ImageText16, drawn with the GC's font
// through its text operations.
#include <xcb/xproto.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "dispatch/damage.h"
#include "dispatch/drawing_context.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "server.h"

namespace em8::dispatch {
namespace {

constexpr uint8_t kFontShift = 255;  // a text item that names a font

void setFont(GCPtr pGC, FontPtr font) {
    server::GCValues v;
    v.font = font;
    if (!server::ChangeGC(pGC, GCFont, v)) badAlloc();
}

// 8-bit characters as the text operations take them (scratch storage).
std::span<char> chars1(std::span<const uint8_t> bytes) {
    std::span<char> chars = scratch<char>(bytes.size());
    std::memcpy(chars.data(), bytes.data(), bytes.size());
    return chars;
}

// 16-bit characters as the text operations take them: byte1 high.
std::span<unsigned short> char2bs(std::span<const uint8_t> bytes) {
    std::span<unsigned short> chars = scratch<unsigned short>(bytes.size() / 2);
    for (size_t i = 0; i < chars.size(); ++i)
        chars[i] = static_cast<unsigned short>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return chars;
}

// What n characters of the font drawn from x, y may cover: their origins
// lie within n of the widest advances either way, and each glyph (or
// ImageText's background) within the font's bounds around its origin.  A
// GC holds its font, so the font is open even when its id was closed.
DrawnBox textBox(FontPtr font, long x, long y, size_t n) {
    const xCharInfo &lo = font->minbounds, &hi = font->maxbounds;
    const long count = static_cast<long>(n);
    const long left = x + count * std::min<long>(0, lo.characterWidth) + std::min<long>(0, lo.leftSideBearing);
    const long right = x + count * std::max<long>(0, hi.characterWidth) + std::max<long>(0, hi.rightSideBearing);
    const long up = std::max<long>({hi.ascent, font->ascent, 0});
    const long down = std::max<long>({hi.descent, font->descent, 0});
    return {left - 1, y - up - 1, right + 1, y + down + 1};
}

// Draws one string of a PolyText at x; returns the origin after it.
int polyString(const Drawing &d, int x, int y, std::span<const uint8_t> s, size_t charBytes) {
    if (s.empty()) return x;
    recordDrawn(d, textBox(d.gc->font, x, y, s.size() / charBytes));
    if (charBytes == 1) {
        std::span<char> chars = chars1(s);
        return d.gc->ops->PolyText8(d.drawable, d.gc, x, y, static_cast<int>(chars.size()), chars.data());
    }
    std::span<unsigned short> chars = char2bs(s);
    return d.gc->ops->PolyText16(d.drawable, d.gc, x, y, static_cast<int>(chars.size()), chars.data());
}

// TEXTITEMs: [length, delta, string] or [255, font id, MSB first], until
// fewer bytes than an item's head are left (the request's padding).
void polyText(const Request &r, size_t charBytes) {
    auto q = r.fixed<xcb_poly_text_8_request_t>();
    const Drawing d = beginDrawing(r.order()(q.drawable), r.order()(q.gc));
    int x = static_cast<int16_t>(r.order()(q.x));
    const int y = static_cast<int16_t>(r.order()(q.y));
    size_t at = sizeof q;
    while (r.remaining(at) >= 2) {
        const uint8_t length = r.card8(at);
        if (length == kFontShift) {
            auto id = r.bytes(at + 1, 4);
            const uint32_t fid = uint32_t{id[0]} << 24 | uint32_t{id[1]} << 16 | uint32_t{id[2]} << 8 | id[3];
            setFont(d.gc, lookupFont(fid));
            server::ValidateGC(d.drawable, d.gc);
            at += 5;
            continue;
        }
        const auto delta = static_cast<int8_t>(r.card8(at + 1));
        auto s = r.bytes(at + 2, length * charBytes);
        x = polyString(d, x + delta, y, s, charBytes);
        at += 2 + s.size();
    }
}

void polyText8(Client &, const Request &r) { polyText(r, 1); }
void polyText16(Client &, const Request &r) { polyText(r, 2); }

void imageText(const Request &r, size_t charBytes) {
    auto q = r.fixed<xcb_image_text_8_request_t>();
    const size_t n = r.data();
    r.requireSize(sizeof q + n * charBytes);
    const Drawing d = beginDrawing(r.order()(q.drawable), r.order()(q.gc));
    if (n == 0) return;
    const int x = static_cast<int16_t>(r.order()(q.x)), y = static_cast<int16_t>(r.order()(q.y));
    auto s = r.bytes(sizeof q, n * charBytes);
    recordDrawn(d, textBox(d.gc->font, x, y, n));
    if (charBytes == 1) {
        d.gc->ops->ImageText8(d.drawable, d.gc, x, y, static_cast<int>(n), chars1(s).data());
    } else {
        std::span<unsigned short> chars = char2bs(s);
        d.gc->ops->ImageText16(d.drawable, d.gc, x, y, static_cast<int>(n), chars.data());
    }
}

void imageText8(Client &, const Request &r) { imageText(r, 1); }
void imageText16(Client &, const Request &r) { imageText(r, 2); }

constexpr RequestEntry kRequests[] = {
    {XCB_POLY_TEXT_8, "PolyText8", polyText8},
    {XCB_POLY_TEXT_16, "PolyText16", polyText16},
    {XCB_IMAGE_TEXT_8, "ImageText8", imageText8},
    {XCB_IMAGE_TEXT_16, "ImageText16", imageText16},
};

}  // namespace

std::span<const RequestEntry> textRequests() { return kRequests; }

}  // namespace em8::dispatch
