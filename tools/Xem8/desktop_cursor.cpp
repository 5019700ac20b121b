/*
 * Turns the cursor image the dispatch code reports into an SDL colour cursor and makes it the
 * host's current one. update() is meant to be called once a frame: it compares the image with the
 * last one shown and builds a new cursor only when they differ.
 */
#include "desktop_cursor.h"

#include <SDL.h>

#include "dispatch/shown_cursor.h"

namespace xem8 {
namespace {

using em8::dispatch::CursorImage;

// Compares contents and not cursor ids, so recolouring a cursor under the same id still counts as
// a change.
bool sameCursor(const CursorImage &a, const CursorImage &b) {
    return a.width == b.width && a.height == b.height && a.xHot == b.xHot && a.yHot == b.yHot &&
           a.source == b.source && a.mask == b.mask && a.foreRed == b.foreRed && a.foreGreen == b.foreGreen &&
           a.foreBlue == b.foreBlue && a.backRed == b.backRed && a.backGreen == b.backGreen &&
           a.backBlue == b.backBlue;
}

// X colours have 16 bits a channel; the high byte is kept, so 0x8000 becomes 0x80. Alpha is fully
// opaque.
Uint32 argb(uint16_t r, uint16_t g, uint16_t b) {
    return 0xff000000u | Uint32{static_cast<uint8_t>(r >> 8)} << 16 | Uint32{static_cast<uint8_t>(g >> 8)} << 8 |
           Uint32{static_cast<uint8_t>(b >> 8)};
}

// The image k times larger, nearest neighbour: masked-out pixels clear,
// the others in the foreground (source 1) or background colour.
SDL_Cursor *makeCursor(const CursorImage &c, int k) {
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, c.width * k, c.height * k, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const Uint32 fore = argb(c.foreRed, c.foreGreen, c.foreBlue), back = argb(c.backRed, c.backGreen, c.backBlue);
    for (int y = 0; y < s->h; ++y) {
        auto *row = reinterpret_cast<Uint32 *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            // Integer division maps k × k surface pixels to one image pixel: with k = 2 and width
            // 16, x = 5, y = 3 reads index 1 * 16 + 2 = 18.
            const size_t i = static_cast<size_t>(y / k * c.width + x / k);
            row[x] = !c.mask[i] ? 0u : c.source[i] ? fore : back;
        }
    }
    SDL_Cursor *cursor = SDL_CreateColorCursor(s, c.xHot * k, c.yHot * k);
    SDL_FreeSurface(s);
    return cursor;
}

}  // namespace

DesktopCursor::~DesktopCursor() {
    if (cursor_) SDL_FreeCursor(cursor_);
}

void DesktopCursor::update() {
    const CursorImage &now = em8::dispatch::cursorImageOf(em8::dispatch::shownCursorId());
    if (known_ && sameCursor(now, shown_)) return;
    known_ = true;
    shown_ = now;
    SDL_Cursor *next = now.width > 0 && now.height > 0 ? makeCursor(now, scale_) : nullptr;
    // Without an image (no cursor font) the host's default arrow shows.
    SDL_SetCursor(next ? next : SDL_GetDefaultCursor());
    // Freed only after its successor is set, as SDL falls back to the default arrow when the
    // current cursor is freed.
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = next;
}

}  // namespace xem8
