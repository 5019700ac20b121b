// The window requests: creating and destroying windows, their attributes,
// the save-set, reparenting, mapping, configuring and circulating, and the
// queries of geometry, tree and coordinates.
#include <xcb/xproto.h>

#include <vector>

#include "dispatch/reply.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "dispatch/screens.h"
#include "dispatch/window_attributes.h"
#include "dispatch/window_events.h"
#include "dispatch/window_state.h"
#include "dispatch/window_tree.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// The many requests whose only field is a window.
WindowPtr requestWindow(const Request &r) {
    // The map request's struct stands for each request with this layout, the size being checked
    // against it. The handlers here rely on a failed lookup or check not returning to them.
    auto q = r.fixed<xcb_map_window_request_t>();
    r.requireSize(sizeof q);
    return lookupWindow(r.order()(q.window));
}

VisualPtr requestedVisual(ScreenPtr pScreen, WindowPtr parent, uint32_t vid) {
    // CopyFromParent skips the screen lookup; an id the screen does not have is BadMatch, not
    // BadValue.
    if (vid == XCB_COPY_FROM_PARENT) return windowVisual(parent);
    VisualPtr v = findVisual(pScreen, vid);
    if (!v) badMatch();
    return v;
}

void createWindow(Client &c, const Request &r) {
    auto q = r.fixed<xcb_create_window_request_t>();
    const auto &o = r.order();
    const uint32_t mask = o(q.value_mask);
    r.valueList(sizeof q, mask);  // BadLength first, as for every request
    const uint32_t wid = o(q.wid);
    checkNewID(c, wid, RT_WINDOW);
    WindowPtr parent = lookupWindow(o(q.parent));
    ScreenPtr pScreen = parent->drawable.pScreen;
    int c_class = checkRange(o(q._class), 0, 2);
    if (c_class == CopyFromParent) c_class = parent->drawable.c_class;
    const uint16_t width = o(q.width), height = o(q.height), bw = o(q.border_width);
    if (width == 0) badValue(0);
    if (height == 0) badValue(0);
    if (c_class == InputOutput) {
        if (parent->drawable.c_class == InputOnly) badMatch();
        // Depth 0 stands for the parent's, and 8 is the one other depth accepted.
        if (q.depth != 0 && q.depth != 8) badMatch();
    } else {
        if (bw != 0 || q.depth != 0) badMatch();
    }
    VisualPtr visual = requestedVisual(pScreen, parent, o(q.visual));
    AttributeTarget target{pScreen, parent, c_class, visual};
    // The values are all checked before the window exists, so a bad one leaves nothing to undo.
    WindowAttributeValues v = decodeWindowAttributes(c, r, sizeof q, mask, target);
    // A new window's colormap is copied, never inherited later on.
    if (!v.colormap) {
        // The parent's colormap belongs to the parent's visual, so it cannot serve a window with
        // another one; such a request has to name a colormap.
        if (visual != windowVisual(parent)) badMatch();
        v.colormap = windowColormap(parent);
    }
    server::WindowAttributes attrs;
    attrs.colormap = *v.colormap;
    WindowPtr pWin = server::CreateWindow(parent, static_cast<int16_t>(o(q.x)), static_cast<int16_t>(o(q.y)),
                                          width, height, bw, c_class, attrs);
    if (!pWin) badValue(o(q.x));
    // The server made the window under an id of its own; here it moves to the one the client
    // chose. If that fails the window is destroyed first, or it would stay in the tree with no
    // client knowing its id.
    if (!server::RebindResource(pWin->drawable.id, wid)) {
        server::DestroyWindow(pWin);
        badIDChoice(wid);
    }
    pWin->optional->visual = visual;
    windowState(pWin).visual = visual->vid;
    // Has to come before the CreateNotify, which reads the override-redirect flag from the
    // window's state.
    applyWindowAttributes(c, pWin, v, true);
    sendCreateNotify(pWin);
}

AttributeTarget targetOf(WindowPtr pWin) {
    // The order follows the fields of AttributeTarget. A root gives a null parent, and the window
    // itself marks this as a change, not a creation.
    return {pWin->drawable.pScreen, pWin->parent, pWin->drawable.c_class, windowVisual(pWin), pWin};
}

void changeWindowAttributes(Client &c, const Request &r) {
    auto q = r.fixed<xcb_change_window_attributes_request_t>();
    const uint32_t mask = r.order()(q.value_mask);
    // Checks the length before the window is looked up, so BadLength wins over BadWindow.
    r.valueList(sizeof q, mask);
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    // The whole list is decoded before anything is applied, so a bad value late in the list does
    // not leave the earlier ones in force.
    const WindowAttributeValues v = decodeWindowAttributes(c, r, sizeof q, mask, targetOf(pWin));
    applyWindowAttributes(c, pWin, v, false);
}

uint8_t mapState(WindowPtr pWin) {
    if (!pWin->mapped) return XCB_MAP_STATE_UNMAPPED;
    // Mapped but not viewable means some ancestor is unmapped.
    return pWin->viewable ? XCB_MAP_STATE_VIEWABLE : XCB_MAP_STATE_UNVIEWABLE;
}

void getWindowAttributes(Client &c, const Request &r) {
    WindowPtr pWin = requestWindow(r);
    const WindowState &st = windowState(pWin);
    const auto &o = c.order();
    const uint32_t cmap = windowColormap(pWin);
    auto *pmap = static_cast<ColormapPtr>(LookupIDByType(cmap, RT_COLORMAP));
    xcb_get_window_attributes_reply_t rep{};
    rep.backing_store = static_cast<uint8_t>(pWin->backingStore);
    rep.visual = o(windowVisual(pWin)->vid);
    rep._class = o(static_cast<uint16_t>(pWin->drawable.c_class));
    rep.bit_gravity = st.bitGravity;
    rep.win_gravity = st.winGravity;
    rep.backing_planes = o(st.backingPlanes);
    rep.backing_pixel = o(st.backingPixel);
    rep.save_under = st.saveUnder;
    rep.map_is_installed = pmap && server::IsColormapInstalled(pmap);
    rep.map_state = mapState(pWin);
    rep.override_redirect = st.overrideRedirect;
    rep.colormap = o(pWin->drawable.c_class == InputOnly ? 0u : cmap);
    rep.all_event_masks = o(st.allMasks());
    rep.your_event_mask = o(st.maskOf(c.index()));
    rep.do_not_propagate_mask = o(static_cast<uint16_t>(st.doNotPropagate));
    sendReply(c, rep);
}

void destroyWindowRequest(Client &, const Request &r) { destroyWindow(requestWindow(r)); }
void destroySubwindowsRequest(Client &, const Request &r) { destroySubwindows(requestWindow(r)); }

void changeSaveSetRequest(Client &c, const Request &r) {
    auto q = r.fixed<xcb_change_save_set_request_t>();
    r.requireSize(sizeof q);
    const uint32_t id = r.order()(q.window);
    WindowPtr pWin = lookupWindow(id);
    checkRange(q.mode, XCB_SET_MODE_INSERT, XCB_SET_MODE_DELETE);
    // The save-set is for windows of other clients, so a client's own is BadMatch.
    if (c.owns(id)) badMatch();
    changeSaveSet(c, pWin, q.mode == XCB_SET_MODE_INSERT);
}

bool isInferiorOrSelf(WindowPtr candidate, WindowPtr pWin) {
    // Climbs from candidate to the root, whose parent is null, so the cost is the depth of
    // candidate and not the size of the tree.
    for (WindowPtr w = candidate; w; w = w->parent)
        if (w == pWin) return true;
    return false;
}

void reparentWindowRequest(Client &c, const Request &r) {
    auto q = r.fixed<xcb_reparent_window_request_t>();
    r.requireSize(sizeof q);
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    WindowPtr parent = lookupWindow(r.order()(q.parent));
    if (!pWin->parent || parent->drawable.pScreen != pWin->drawable.pScreen) badMatch();
    // Moving a window into itself or one of its inferiors would close a loop in the parent links
    // and cut it off from the root.
    if (isInferiorOrSelf(parent, pWin)) badMatch();
    if (pWin->drawable.c_class == InputOutput && parent->drawable.c_class == InputOnly) badMatch();
    reparentWindow(pWin, parent, static_cast<int16_t>(r.order()(q.x)), static_cast<int16_t>(r.order()(q.y)), &c);
}

// Mapping passes the requester along because a map can be redirected to another client; the
// protocol has no redirect for unmapping, so the unmap handlers go without.
void mapWindowRequest(Client &c, const Request &r) { mapWindow(requestWindow(r), &c); }
void mapSubwindowsRequest(Client &c, const Request &r) { mapSubwindows(requestWindow(r), &c); }
void unmapWindowRequest(Client &, const Request &r) { unmapWindow(requestWindow(r)); }
void unmapSubwindowsRequest(Client &, const Request &r) { unmapSubwindows(requestWindow(r)); }

void configureWindowRequest(Client &c, const Request &r) {
    auto q = r.fixed<xcb_configure_window_request_t>();
    const uint16_t mask = r.order()(q.value_mask);
    const std::vector<uint32_t> values = r.valueList(sizeof q, mask);
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    // Seven fields exist, bits 0 to 6; any bit above them is BadValue with the whole mask as the
    // bad value.
    if (mask & ~0x7fu) badValue(mask);
    ConfigureValues v;
    v.mask = mask;
    size_t i = 0;
    for (uint16_t bit = 1; bit <= XCB_CONFIG_WINDOW_STACK_MODE; bit = static_cast<uint16_t>(bit << 1)) {
        if (!(mask & bit)) continue;
        // Values are packed in bit order without gaps: for mask 0x41, X and stack mode, values[0]
        // is x and values[1] the stack mode.
        const uint32_t value = values[i++];
        switch (bit) {
        // The low 16 bits carry a signed number, so 0x0000fffb and 0xfffffffb both give -5.
        case XCB_CONFIG_WINDOW_X: v.x = static_cast<int16_t>(value); break;
        case XCB_CONFIG_WINDOW_Y: v.y = static_cast<int16_t>(value); break;
        case XCB_CONFIG_WINDOW_WIDTH:
            v.width = static_cast<uint16_t>(value);
            // Tested after the cut to 16 bits, so 65536 counts as 0 and is refused too.
            if (v.width == 0) badValue(0);
            break;
        case XCB_CONFIG_WINDOW_HEIGHT:
            v.height = static_cast<uint16_t>(value);
            if (v.height == 0) badValue(0);
            break;
        case XCB_CONFIG_WINDOW_BORDER_WIDTH: v.borderWidth = static_cast<uint16_t>(value); break;
        case XCB_CONFIG_WINDOW_SIBLING: v.sibling = lookupWindow(value); break;
        case XCB_CONFIG_WINDOW_STACK_MODE:
            v.stackMode = static_cast<uint8_t>(checkRange(value, XCB_STACK_MODE_ABOVE, XCB_STACK_MODE_OPPOSITE));
            break;
        default: break;
        }
    }
    // A sibling needs a stack mode to go with it, and has to be another child of the same parent.
    if (v.sibling && (!(mask & XCB_CONFIG_WINDOW_STACK_MODE) || v.sibling == pWin || v.sibling->parent != pWin->parent))
        badMatch();
    if ((mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) && v.borderWidth != 0 && pWin->drawable.c_class == InputOnly)
        badMatch();
    configureWindow(pWin, v, &c);
}

void circulateWindowRequest(Client &c, const Request &r) {
    auto q = r.fixed<xcb_circulate_window_request_t>();
    r.requireSize(sizeof q);
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    // pWin is the parent whose children circulate; direction 0 raises the lowest and 1 lowers the
    // highest.
    circulateWindow(pWin, static_cast<uint8_t>(checkRange(q.direction, 0, 1)), &c);
}

void getGeometry(Client &c, const Request &r) {
    auto q = r.fixed<xcb_get_geometry_request_t>();
    r.requireSize(sizeof q);
    DrawablePtr d = lookupDrawable(r.order()(q.drawable));
    const auto &o = c.order();
    xcb_get_geometry_reply_t rep{};
    rep.depth = d->type == UNDRAWABLE_WINDOW ? 0 : d->depth;
    rep.root = o(d->pScreen->root->drawable.id);
    rep.width = o(d->width);
    rep.height = o(d->height);
    if (d->type != DRAWABLE_PIXMAP) {
        // What is not a pixmap is a window here, and the cast relies on drawable being the first
        // member of the window. For a pixmap x, y and border stay 0 from the initialisation of
        // rep.
        auto *pWin = reinterpret_cast<WindowPtr>(d);
        rep.x = o(static_cast<int16_t>(pWin->origin.x - pWin->borderWidth));
        rep.y = o(static_cast<int16_t>(pWin->origin.y - pWin->borderWidth));
        rep.border_width = o(pWin->borderWidth);
    }
    sendReply(c, rep);
}

void queryTree(Client &c, const Request &r) {
    WindowPtr pWin = requestWindow(r);
    std::vector<uint32_t> children;  // bottom to top
    // The child list runs from the top down, so the walk starts at lastChild to give the
    // protocol's bottom to top order.
    for (WindowPtr w = pWin->lastChild; w; w = w->prevSib) children.push_back(w->drawable.id);
    xcb_query_tree_reply_t rep{};
    rep.root = c.order()(pWin->drawable.pScreen->root->drawable.id);
    rep.parent = c.order()(pWin->parent ? pWin->parent->drawable.id : 0u);
    rep.children_len = c.order()(static_cast<uint16_t>(children.size()));
    WireWriter w = replyWriter(c, rep);
    for (uint32_t id : children) w.card32(id);
    c.sendReply(w);
}

// The topmost mapped child whose outer rectangle holds the screen point.
WindowPtr childAt(WindowPtr parent, long x, long y) {
    for (WindowPtr w = parent->firstChild; w; w = w->nextSib) {
        if (!w->mapped) continue;
        const long bw = w->borderWidth;
        // drawable.x and y are the corner inside the border, in screen coordinates. With x 100,
        // width 50 and a border of 2 the columns 98 to 151 count as inside: the lower bound is
        // included, the upper one, 152, is not.
        if (x >= w->drawable.x - bw && x < w->drawable.x + w->drawable.width + bw && y >= w->drawable.y - bw &&
            y < w->drawable.y + w->drawable.height + bw)
            return w;
    }
    return nullptr;
}

void translateCoordinates(Client &c, const Request &r) {
    auto q = r.fixed<xcb_translate_coordinates_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    WindowPtr src = lookupWindow(o(q.src_window));
    WindowPtr dst = lookupWindow(o(q.dst_window));
    xcb_translate_coordinates_reply_t rep{};
    // On different screens the reply still goes out, with same_screen, the coordinates and child
    // all 0.
    if (src->drawable.pScreen == dst->drawable.pScreen) {
        // Goes through screen coordinates: a source at 100 with src_x -5 gives 95, and a
        // destination at 40 makes dst_x 55.
        const long x = long{src->drawable.x} + static_cast<int16_t>(o(q.src_x));
        const long y = long{src->drawable.y} + static_cast<int16_t>(o(q.src_y));
        rep.same_screen = 1;
        rep.dst_x = c.order()(static_cast<int16_t>(x - dst->drawable.x));
        rep.dst_y = c.order()(static_cast<int16_t>(y - dst->drawable.y));
        WindowPtr child = childAt(dst, x, y);
        rep.child = c.order()(child ? child->drawable.id : 0u);
    }
    sendReply(c, rep);
}

// Pairs each opcode with its name and handler; a new request needs its row here to be found
// through windowRequests.
constexpr RequestEntry kRequests[] = {
    {XCB_CREATE_WINDOW, "CreateWindow", createWindow},
    {XCB_CHANGE_WINDOW_ATTRIBUTES, "ChangeWindowAttributes", changeWindowAttributes},
    {XCB_GET_WINDOW_ATTRIBUTES, "GetWindowAttributes", getWindowAttributes},
    {XCB_DESTROY_WINDOW, "DestroyWindow", destroyWindowRequest},
    {XCB_DESTROY_SUBWINDOWS, "DestroySubwindows", destroySubwindowsRequest},
    {XCB_CHANGE_SAVE_SET, "ChangeSaveSet", changeSaveSetRequest},
    {XCB_REPARENT_WINDOW, "ReparentWindow", reparentWindowRequest},
    {XCB_MAP_WINDOW, "MapWindow", mapWindowRequest},
    {XCB_MAP_SUBWINDOWS, "MapSubwindows", mapSubwindowsRequest},
    {XCB_UNMAP_WINDOW, "UnmapWindow", unmapWindowRequest},
    {XCB_UNMAP_SUBWINDOWS, "UnmapSubwindows", unmapSubwindowsRequest},
    {XCB_CONFIGURE_WINDOW, "ConfigureWindow", configureWindowRequest},
    {XCB_CIRCULATE_WINDOW, "CirculateWindow", circulateWindowRequest},
    {XCB_GET_GEOMETRY, "GetGeometry", getGeometry},
    {XCB_QUERY_TREE, "QueryTree", queryTree},
    {XCB_TRANSLATE_COORDINATES, "TranslateCoordinates", translateCoordinates},
};

}  // namespace

std::span<const RequestEntry> windowRequests() { return kRequests; }

}  // namespace em8::dispatch
