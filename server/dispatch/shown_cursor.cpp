#include "dispatch/shown_cursor.h"

#include <memory>

#include "dispatch/input.h"
#include "dispatch/input_core.h"
#include "dispatch/window_state.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// The cursor font's "X" (glyph 0, its mask glyph 1), as X servers show on a
// root that has no cursor of its own.
std::unique_ptr<CursorImage> makeDefaultCursor() {
    server::OpenFontResult font = server::OpenFont("cursor");
    if (!font.font) return std::make_unique<CursorImage>();
    CharInfoPtr source = server::FontGlyph(font.font, 0);
    CharInfoPtr mask = server::FontGlyph(font.font, 1);
    auto image = source ? glyphCursorImage(source, mask) : std::make_unique<CursorImage>();
    image->backRed = image->backGreen = image->backBlue = 0xffff;
    server::CloseFont(font.font);
    return image;
}

// The cursor a window shows: its own, else its closest ancestor's.
uint32_t inheritedCursor(WindowPtr w) {
    for (; w; w = w->parent)
        if (uint32_t id = windowState(w).cursor; id && findCursor(id)) return id;
    return 0;
}

}  // namespace

uint32_t shownCursorId() {
    WindowPtr under = pointerWindow();
    const ActiveGrab &g = pointerDev().grab;
    if (g.client) {
        if (g.cursor && findCursor(g.cursor)) return g.cursor;
        // Without a cursor of its own the grab shows the grab window's
        // outside it, the normal one inside.
        WindowPtr gw = windowById(g.window);
        if (gw && !(under == gw || isAncestor(gw, under))) return inheritedCursor(gw);
    }
    return inheritedCursor(under);
}

const CursorImage &cursorImageOf(uint32_t id) {
    static const std::unique_ptr<CursorImage> fallback = makeDefaultCursor();
    const CursorImage *c = id ? findCursor(id) : nullptr;
    return c ? *c : *fallback;
}

}  // namespace em8::dispatch
