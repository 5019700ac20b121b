/*
 * Turns the value list of a window request into attributes in two stages. decodeWindowAttributes
 * checks every value and raises the protocol error without touching a window;
 * applyWindowAttributes then carries out the result, so a bad value late in the list leaves no
 * half-changed window. The mask travels with the decoded values and tells the second stage which
 * were given. Some settings go to the server's window, others to the dispatch layer's WindowState.
 */
#include "dispatch/window_attributes.h"

#include "dispatch/colormap_display.h"

#include <xcb/xproto.h>

#include <bit>

#include "dispatch/protocol_error.h"
#include "dispatch/resources.h"
#include "dispatch/screens.h"
#include "dispatch/window_events.h"
#include "dispatch/window_state.h"
#include "server.h"

namespace em8::dispatch {
namespace {

using Paint = WindowAttributeValues::Paint;

// The 15 attribute bits, from back-pixmap (bit 0) to cursor (bit 14).
constexpr uint32_t kAllAttributes = 0x7fff;
// What an InputOnly window may have.
constexpr uint32_t kInputOnlyAttributes = XCB_CW_WIN_GRAVITY | XCB_CW_EVENT_MASK | XCB_CW_DONT_PROPAGATE |
                                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_CURSOR;
constexpr uint32_t kAllEvents = 0x01ffffff;
// The only events do-not-propagate may name, those of keys, buttons and pointer motion; another
// bit is a bad value.
constexpr uint32_t kPropagatable = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                   XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_1_MOTION |
                                   XCB_EVENT_MASK_BUTTON_2_MOTION | XCB_EVENT_MASK_BUTTON_3_MOTION |
                                   XCB_EVENT_MASK_BUTTON_4_MOTION | XCB_EVENT_MASK_BUTTON_5_MOTION |
                                   XCB_EVENT_MASK_BUTTON_MOTION;
// Selections only one client may hold on a window.
constexpr uint32_t kExclusiveEvents = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_RESIZE_REDIRECT |
                                      XCB_EVENT_MASK_BUTTON_PRESS;

// A pixmap used as background or border must have the depth of the windows here, 8, and belong to
// the same screen.
PixmapPtr windowPixmap(uint32_t id, const AttributeTarget &t) {
    PixmapPtr p = lookupPixmap(id);
    if (p->drawable.depth != 8 || p->drawable.pScreen != t.pScreen) badMatch();
    return p;
}

bool flag(uint32_t v) { return checkRange(v, 0, 1) != 0; }

// A null window means it is still being created, so nobody can hold a selection. The client's own
// selection is skipped, so it may select ButtonPress again where it already holds it; a second
// client asking for it gets an access error.
void checkExclusive(const Client &client, WindowPtr pWin, uint32_t mask) {
    if (!pWin) return;
    for (const EventSelection &s : windowState(pWin).selections)
        if (s.client != client.index() && (s.mask & mask & kExclusiveEvents)) badAccess();
}

uint32_t decodeColormap(uint32_t id, const AttributeTarget &t) {
    if (id == XCB_COPY_FROM_PARENT) {
        // CopyFromParent needs a parent of the same visual. It is resolved to the parent's
        // colormap id at this moment, so later changes to the parent do not follow from here.
        if (!t.parent || windowVisual(t.parent) != t.visual) badMatch();
        return windowColormap(t.parent);
    }
    ColormapPtr pmap = lookupColormap(id);
    // Visuals are compared by address, so both must come from the screen's own array.
    if (pmap->pVisual != t.visual || pmap->pScreen != t.pScreen) badMatch();
    return id;
}

// The root's background None or ParentRelative is the default: black.
void applyBackground(WindowPtr pWin, const WindowAttributeValues &v) {
    server::WindowAttributes a;
    Paint p = v.background;
    if (!pWin->parent && (p == Paint::Nothing || p == Paint::ParentsBackground)) {
        a.backgroundPixel = pWin->drawable.pScreen->blackPixel;
        p = Paint::Pixel;
    }
    // Written for every kind of background, so choosing a pixel or pixmap clears an earlier
    // ParentRelative.
    windowState(pWin).backgroundParentRelative = p == Paint::ParentsBackground;
    if (p == Paint::ParentsBackground) {
        server::SetWindowBackgroundParentRelative(pWin);
        return;
    }
    // For the root's default the black pixel was set above, and the request's value must not
    // replace it.
    if (p == Paint::Pixel && !a.backgroundPixel) a.backgroundPixel = v.backgroundPixel;
    if (p == Paint::Pixmap) a.backgroundPixmap = v.backgroundPixmap;
    server::SetWindowBackground(pWin, a);
}

void applyBorder(WindowPtr pWin, const WindowAttributeValues &v) {
    server::WindowAttributes a;
    switch (v.border) {
    case Paint::Pixel: a.borderPixel = v.borderPixel; break;
    case Paint::Pixmap: a.borderPixmap = v.borderPixmap; break;
    default:  // CopyFromParent: the parent's border as it is now
        if (WindowPtr parent = pWin->parent) {
            // The pixel is copied even when the parent has a pixmap border, which is then set
            // besides. A window without a parent keeps a's defaults.
            a.borderPixel = parent->borderPixel;
            if (!parent->borderIsPixel) a.borderPixmap = parent->borderPixmap;
        }
        break;
    }
    server::SetWindowBorder(pWin, a);
}

}  // namespace

uint32_t windowColormap(WindowPtr pWin) {
    // The colormap sits in the optional part, which a window may lack; the nearest ancestor that
    // has one then supplies it. 0 means none was found.
    WindowPtr holder = FindWindowWithOptional(pWin);
    return holder ? holder->optional->colormap : 0;
}

WindowAttributeValues decodeWindowAttributes(const Client &client, const Request &r, size_t offset,
                                             uint32_t mask, const AttributeTarget &t) {
    const std::vector<uint32_t> values = r.valueList(offset, mask);
    if (mask & ~kAllAttributes) badValue(mask);
    if (t.c_class == InputOnly && (mask & ~kInputOnlyAttributes)) badMatch();
    WindowAttributeValues v;
    v.mask = mask;
    size_t i = 0;
    // Values are packed in bit order, lowest first, and i moves on only for bits that are set.
    // Mask 0x0802 gives values[0] to back-pixel and values[1] to the event mask.
    for (uint32_t bit = 1; bit <= XCB_CW_CURSOR; bit <<= 1) {
        if (!(mask & bit)) continue;
        const uint32_t value = values[i++];
        switch (bit) {
        case XCB_CW_BACK_PIXMAP:
            if (value == XCB_BACK_PIXMAP_NONE) {
                v.background = Paint::Nothing;
            } else if (value == XCB_BACK_PIXMAP_PARENT_RELATIVE) {
                // The parent must have the windows' depth; a root has no parent and passes.
                if (t.parent && t.parent->drawable.depth != 8) badMatch();
                v.background = Paint::ParentsBackground;
            } else {
                v.backgroundPixmap = windowPixmap(value, t);
                v.background = Paint::Pixmap;
            }
            break;
        // This bit comes after back-pixmap, so the pixel wins when a request gives both. Border
        // pixel and border pixmap behave alike.
        case XCB_CW_BACK_PIXEL:
            v.background = Paint::Pixel;
            v.backgroundPixel = value;
            break;
        case XCB_CW_BORDER_PIXMAP:
            if (value == XCB_COPY_FROM_PARENT) {
                // The root has no border to copy from.
                if (!t.parent) badMatch();
                v.border = Paint::ParentsBorder;
            } else {
                v.borderPixmap = windowPixmap(value, t);
                v.border = Paint::Pixmap;
            }
            break;
        case XCB_CW_BORDER_PIXEL:
            v.border = Paint::Pixel;
            v.borderPixel = value;
            break;
        case XCB_CW_BIT_GRAVITY: v.bitGravity = static_cast<uint8_t>(checkRange(value, 0, 10)); break;
        case XCB_CW_WIN_GRAVITY: v.winGravity = static_cast<uint8_t>(checkRange(value, 0, 10)); break;
        case XCB_CW_BACKING_STORE: v.backingStore = static_cast<uint8_t>(checkRange(value, 0, 2)); break;
        case XCB_CW_BACKING_PLANES: v.backingPlanes = value; break;
        case XCB_CW_BACKING_PIXEL: v.backingPixel = value; break;
        case XCB_CW_OVERRIDE_REDIRECT: v.overrideRedirect = flag(value); break;
        case XCB_CW_SAVE_UNDER: v.saveUnder = flag(value); break;
        case XCB_CW_EVENT_MASK:
            if (value & ~kAllEvents) badValue(value);
            // Checked while decoding, so a refused selection leaves the other attributes unchanged
            // as well.
            checkExclusive(client, t.window, value);
            v.eventMask = value;
            break;
        case XCB_CW_DONT_PROPAGATE:
            if (value & ~kPropagatable) badValue(value);
            v.doNotPropagate = value;
            break;
        case XCB_CW_COLORMAP: v.colormap = decodeColormap(value, t); break;
        case XCB_CW_CURSOR:
            // Looked up only to raise the error for an id that is no cursor; the id itself is what
            // is stored.
            if (value != XCB_CURSOR_NONE) lookupTyped(value, RT_CURSOR, XCB_CURSOR);
            v.cursor = value;
            break;
        default: break;
        }
    }
    return v;
}

void applyWindowAttributes(const Client &client, WindowPtr pWin, const WindowAttributeValues &v, bool creating) {
    WindowState &st = windowState(pWin);
    const uint32_t m = v.mask;
    const bool drawn = pWin->drawable.c_class == InputOutput;
    // A new window gets its background and border even if the request names neither, from the
    // defaults in v. InputOnly windows have neither and are left out.
    if (drawn && (creating || (m & (XCB_CW_BACK_PIXMAP | XCB_CW_BACK_PIXEL)))) applyBackground(pWin, v);
    if (drawn && (creating || (m & (XCB_CW_BORDER_PIXMAP | XCB_CW_BORDER_PIXEL)))) applyBorder(pWin, v);
    if (m & XCB_CW_BIT_GRAVITY) st.bitGravity = v.bitGravity;
    if (m & XCB_CW_WIN_GRAVITY) st.winGravity = v.winGravity;
    if (m & XCB_CW_BACKING_STORE) pWin->backingStore = v.backingStore;
    if (m & XCB_CW_BACKING_PLANES) st.backingPlanes = v.backingPlanes;
    if (m & XCB_CW_BACKING_PIXEL) st.backingPixel = v.backingPixel;
    if (m & XCB_CW_OVERRIDE_REDIRECT) st.overrideRedirect = v.overrideRedirect;
    if (m & XCB_CW_SAVE_UNDER) st.saveUnder = v.saveUnder;
    if (m & XCB_CW_EVENT_MASK) {
        // The mask replaces this client's selection only; other clients keep theirs.
        st.select(client.index(), v.eventMask);
        if (v.eventMask & XCB_EVENT_MASK_VISIBILITY_CHANGE) followVisibility(pWin);
    }
    if (m & XCB_CW_DONT_PROPAGATE) st.doNotPropagate = v.doNotPropagate;
    if (m & XCB_CW_CURSOR) st.cursor = v.cursor;
    // Setting the colormap the window already uses does nothing and sends no ColormapNotify. While
    // creating, this step is skipped altogether.
    if (v.colormap && !creating && *v.colormap != windowColormap(pWin)) {
        // The new colormap must be in place before the window is shown through it and its clients
        // are notified.
        server::SetWindowColormap(pWin, *v.colormap);
        // What the window shows was translated through the old colormap.
        showWindowColormap(pWin);
        // An id that no longer names a colormap is reported as not installed.
        auto *pmap = static_cast<ColormapPtr>(LookupIDByType(*v.colormap, RT_COLORMAP));
        sendColormapNotify(pWin, *v.colormap, true, pmap && server::IsColormapInstalled(pmap));
    }
}

}  // namespace em8::dispatch
