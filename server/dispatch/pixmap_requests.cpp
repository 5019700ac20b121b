// The pixmap requests: CreatePixmap and FreePixmap, and QueryBestSize for
// the sizes of cursors, tiles and stipples.  A pixmap is reference counted:
// one a GC or window holds as a tile, stipple or background lives on after
// its id is freed.
#include <xcb/xproto.h>

#include <algorithm>
#include <bit>

#include "dispatch/drawing_context.h"
#include "dispatch/reply.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// The depths of the pixmap formats the set-up offers.
bool offeredDepth(int depth) { return depth == 1 || depth == 8; }

void freePixmap(uint32_t id, void *value) {
    auto *pPixmap = static_cast<PixmapPtr>(value);
    // Still held elsewhere: the client's id is free from now on, and the
    // pixmap keeps a server id for the record to drop at the last reference.
    if (pPixmap->refcnt > 1) server::RebindResource(id, server::NewResourceID());
    server::DestroyPixmap(pPixmap);
}

void createPixmap(Client &c, const Request &r) {
    auto q = r.fixed<xcb_create_pixmap_request_t>();
    r.requireSize(sizeof q);
    const uint32_t pid = r.order()(q.pid);
    checkNewID(c, pid, RT_PIXMAP);
    DrawablePtr pDraw = lookupDrawable(r.order()(q.drawable));
    const uint16_t width = r.order()(q.width), height = r.order()(q.height);
    if (width == 0 || height == 0) badValue(0);
    if (!offeredDepth(q.depth)) badValue(q.depth);
    checkPixmapBudget(c, width, height, q.depth);
    PixmapPtr pPixmap = server::CreatePixmap(pDraw->pScreen, width, height, q.depth);
    if (!pPixmap) badAlloc();
    if (!server::RebindResource(pPixmap->drawable.id, pid)) {
        server::DestroyPixmap(pPixmap);
        badAlloc();
    }
}

void freePixmapRequest(Client &, const Request &r) {
    r.requireSize(8);
    const uint32_t id = r.card32(4);
    lookupPixmap(id);
    freeResource(id);
}

// Tiles and stipples narrower than a 32-pixel word are fastest at a power of
// two that divides it; cursors can be as large as the screen.
void queryBestSize(Client &c, const Request &r) {
    auto q = r.fixed<xcb_query_best_size_request_t>();
    r.requireSize(sizeof q);
    if (q._class > XCB_QUERY_SHAPE_OF_FASTEST_STIPPLE) badValue(q._class);
    DrawablePtr pDraw = q._class == XCB_QUERY_SHAPE_OF_LARGEST_CURSOR ? lookupDrawable(r.order()(q.drawable))
                                                                     : lookupDrawnDrawable(r.order()(q.drawable));
    uint16_t width = r.order()(q.width), height = r.order()(q.height);
    if (q._class == XCB_QUERY_SHAPE_OF_LARGEST_CURSOR) {
        width = std::min(width, pDraw->pScreen->width);
        height = std::min(height, pDraw->pScreen->height);
    } else if (width > 0 && width < 32) {
        width = std::bit_ceil(width);
    }
    xcb_query_best_size_reply_t rep{};
    rep.width = c.order()(width);
    rep.height = c.order()(height);
    sendReply(c, rep);
}

constexpr RequestEntry kRequests[] = {
    {XCB_CREATE_PIXMAP, "CreatePixmap", createPixmap},
    {XCB_FREE_PIXMAP, "FreePixmap", freePixmapRequest},
    {XCB_QUERY_BEST_SIZE, "QueryBestSize", queryBestSize},
};

}  // namespace

std::span<const RequestEntry> pixmapRequests() {
    // A pixmap id freed by FreePixmap or with its client drops its reference.
    setResourceFreer(RT_PIXMAP, freePixmap);
    return kRequests;
}

}  // namespace em8::dispatch
