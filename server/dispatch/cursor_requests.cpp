// The cursor requests: CreateCursor from depth-1 pixmaps, CreateGlyphCursor
// from font glyphs, RecolorCursor and FreeCursor.  Nothing shows a cursor
// yet; the images are kept for when the screens are shown with one.
#include <xcb/xproto.h>

#include <algorithm>
#include <memory>

#include "dispatch/cursors.h"
#include "dispatch/input.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// Depth-1 pixmaps hold bits least significant first.
bool bitAt(PixmapPtr p, int x, int y) {
    // devKind is the length of a row in bytes, so y whole rows are skipped first. For x = 10 the
    // pixel is in byte 1 of the row, at bit 2.
    const auto *row = static_cast<const uint8_t *>(p->devPrivate) + static_cast<size_t>(y) * static_cast<size_t>(p->devKind);
    return row[x / 8] >> (x % 8) & 1;
}

// A glyph's bits: rows of (right - left) bearing pixels, padded to 32 bits.
bool glyphBitAt(CharInfoPtr g, int x, int y) {
    const int width = g->metrics.rightSideBearing - g->metrics.leftSideBearing;
    // Rounds the width up to whole 32-bit units, in bytes: 8 pixels take 4 bytes a row, 33 take 8.
    // Here x and y count from the top left corner of the glyph's box, not from its origin.
    const size_t stride = static_cast<size_t>((width + 31) / 32 * 4);
    return g->bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] >> (x % 8) & 1;
}

// A template because the create, glyph and recolour requests are different structs that carry the
// same six colour fields; o converts each one from the client's byte order.
template <class Q>
void setColours(CursorImage &c, const Q &q, const ByteOrder &o) {
    c.foreRed = o(q.fore_red);
    c.foreGreen = o(q.fore_green);
    c.foreBlue = o(q.fore_blue);
    c.backRed = o(q.back_red);
    c.backGreen = o(q.back_green);
    c.backBlue = o(q.back_blue);
}

// Ownership passes to the resource table; the freer set in prepareCursorFamily deletes the image
// later.
void addCursor(uint32_t id, std::unique_ptr<CursorImage> cursor) {
    server::AddResource(id, RT_CURSOR, cursor.release());
}

void createCursor(Client &c, const Request &r) {
    auto q = r.fixed<xcb_create_cursor_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    const uint32_t id = o(q.cid);
    checkNewID(c, id, RT_CURSOR);
    PixmapPtr source = lookupPixmap(o(q.source));
    const uint32_t maskId = o(q.mask);
    // A mask of None (0) is allowed, and then every source pixel is shown.
    PixmapPtr mask = maskId ? lookupPixmap(maskId) : nullptr;
    const int w = source->drawable.width, h = source->drawable.height;
    if (source->drawable.depth != 1) badMatch();
    // The copy loop reads the mask at the source's coordinates, so the sizes must be equal.
    if (mask && (mask->drawable.depth != 1 || mask->drawable.width != w || mask->drawable.height != h)) badMatch();
    const int x = o(q.x), y = o(q.y);
    if (x >= w || y >= h) badMatch();  // the hot spot lies inside the source
    auto cursor = std::make_unique<CursorImage>();
    cursor->width = w;
    cursor->height = h;
    cursor->xHot = x;
    cursor->yHot = y;
    setColours(*cursor, q, o);
    // The bits are copied row by row, pixel (col, row) landing at row * w + col, so the cursor
    // keeps no pointer to either pixmap.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            cursor->source.push_back(bitAt(source, col, row));
            cursor->mask.push_back(mask ? bitAt(mask, col, row) : 1);
        }
    addCursor(id, std::move(cursor));
}

FontPtr lookupFont(uint32_t id) { return static_cast<FontPtr>(lookupTyped(id, RT_FONT, XCB_FONT)); }

CharInfoPtr glyphOf(FontPtr font, uint16_t code) {
    CharInfoPtr g = server::FontGlyph(font, code);
    if (!g) badValue(code);
    return g;
}

// The glyph's box relative to its origin: x from the left bearing, y from
// the top of its ascent.
struct GlyphBox {
    int x1, y1, x2, y2;
};
// Ascent counts upwards while y grows downwards, hence the minus: ascent 10 and descent 2 give y
// from -10 up to but not including 2, 12 rows.
GlyphBox boxOf(CharInfoPtr g) {
    return {g->metrics.leftSideBearing, -g->metrics.ascent, g->metrics.rightSideBearing, g->metrics.descent};
}

// Takes x and y relative to the glyph's origin. The box test must come first, since a combined
// image also asks for pixels that this glyph has no bits for.
bool glyphCovers(CharInfoPtr g, int x, int y) {
    const GlyphBox b = boxOf(g);
    if (x < b.x1 || x >= b.x2 || y < b.y1 || y >= b.y2) return false;
    return glyphBitAt(g, x - b.x1, y - b.y1);
}

void createGlyphCursor(Client &c, const Request &r) {
    auto q = r.fixed<xcb_create_glyph_cursor_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    const uint32_t id = o(q.cid);
    checkNewID(c, id, RT_CURSOR);
    FontPtr sourceFont = lookupFont(o(q.source_font));
    const uint32_t maskFontId = o(q.mask_font);
    FontPtr maskFont = maskFontId ? lookupFont(maskFontId) : nullptr;
    CharInfoPtr source = glyphOf(sourceFont, o(q.source_char));
    // Without a mask font the request's mask_char is not looked at.
    CharInfoPtr mask = maskFont ? glyphOf(maskFont, o(q.mask_char)) : nullptr;
    auto cursor = glyphCursorImage(source, mask);
    setColours(*cursor, q, o);
    addCursor(id, std::move(cursor));
}

CursorImage *lookupCursor(uint32_t id) {
    return static_cast<CursorImage *>(lookupTyped(id, RT_CURSOR, XCB_CURSOR));
}

void freeCursor(Client &, const Request &r) {
    auto q = r.fixed<xcb_free_cursor_request_t>();
    r.requireSize(sizeof q);
    const uint32_t id = r.order()(q.cursor);
    // Called for its check only: freeResource is given no type, so an id of another kind must be
    // turned away here.
    lookupCursor(id);
    freeResource(id);
}

void recolorCursor(Client &, const Request &r) {
    auto q = r.fixed<xcb_recolor_cursor_request_t>();
    r.requireSize(sizeof q);
    // Changes the stored image in place; its bits and hot spot stay as they are.
    setColours(*lookupCursor(r.order()(q.cursor)), q, r.order());
}

constexpr RequestEntry kRequests[] = {
    {XCB_CREATE_CURSOR, "CreateCursor", createCursor},
    {XCB_CREATE_GLYPH_CURSOR, "CreateGlyphCursor", createGlyphCursor},
    {XCB_FREE_CURSOR, "FreeCursor", freeCursor},
    {XCB_RECOLOR_CURSOR, "RecolorCursor", recolorCursor},
};

}  // namespace

std::span<const RequestEntry> cursorRequests() { return kRequests; }

// Unlike lookupCursor, gives null for an unknown id or another type of resource. The table still
// owns the image, so the pointer must not outlive the cursor.
const CursorImage *findCursor(uint32_t id) {
    auto r = server::LookupResource(id);
    return r && r->type == RT_CURSOR ? static_cast<const CursorImage *>(r->value) : nullptr;
}

std::unique_ptr<CursorImage> glyphCursorImage(CharInfoPtr source, CharInfoPtr mask) {
    // The two glyphs' origins meet at the hot spot; the image covers both.
    GlyphBox box = boxOf(source);
    if (mask) {
        const GlyphBox m = boxOf(mask);
        // A source box of (0, -10, 8, 2) and a mask box of (-1, -11, 9, 3) give an image 10 wide
        // and 14 high with its hot spot at (1, 11).
        box = {std::min(box.x1, m.x1), std::min(box.y1, m.y1), std::max(box.x2, m.x2), std::max(box.y2, m.y2)};
    }
    auto cursor = std::make_unique<CursorImage>();
    cursor->width = box.x2 - box.x1;
    cursor->height = box.y2 - box.y1;
    cursor->xHot = -box.x1;
    cursor->yHot = -box.y1;
    for (int y = box.y1; y < box.y2; ++y)
        for (int x = box.x1; x < box.x2; ++x) {
            const bool bit = glyphCovers(source, x, y);
            cursor->source.push_back(bit);
            // Without a mask every pixel of the source's box shows.
            const GlyphBox s = boxOf(source);
            // With a mask, pixels outside the mask glyph's box get 0 and stay hidden, even where
            // the source has a bit set.
            cursor->mask.push_back(mask ? glyphCovers(mask, x, y) : (x >= s.x1 && x < s.x2 && y >= s.y1 && y < s.y2));
        }
    return cursor;
}

// The deleted type must match what addCursor releases into the table, as the value arrives as a
// void pointer.
void prepareCursorFamily() {
    setResourceFreer(RT_CURSOR, [](uint32_t, void *value) { delete static_cast<CursorImage *>(value); });
}

}  // namespace em8::dispatch
