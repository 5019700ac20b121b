/*
 * Turns the ids of a graphics request into checked drawables, GCs and fonts; beginDrawing builds
 * on lookupDrawnDrawable, so errors about the drawable come before those about the GC.
 */
#include "dispatch/drawing_context.h"

#include <xcb/xproto.h>

#include "dispatch/protocol_error.h"
#include "dispatch/resources.h"
#include "server.h"

namespace em8::dispatch {

DrawablePtr lookupDrawnDrawable(uint32_t id) {
    DrawablePtr pDraw = lookupDrawable(id);
    if (pDraw->type == UNDRAWABLE_WINDOW) badMatch();
    return pDraw;
}

Drawing beginDrawing(uint32_t drawable, uint32_t gc) {
    DrawablePtr pDraw = lookupDrawnDrawable(drawable);
    GCPtr pGC = lookupGC(gc);
    if (pGC->pScreen != pDraw->pScreen || pGC->depth != pDraw->depth) badMatch();
    server::ValidateGC(pDraw, pGC);
    return {pDraw, pGC};
}

FontPtr defaultGCFont() {
    // Opened on the first call; later calls return the same pointer.
    static FontPtr font = server::OpenDefaultFont();
    return font;
}

FontPtr lookupFont(uint32_t id) { return static_cast<FontPtr>(lookupTyped(id, RT_FONT, XCB_FONT)); }

}  // namespace em8::dispatch
