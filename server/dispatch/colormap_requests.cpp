// The colormap requests: making, freeing and copying colormaps, installing
// them (one installed map per screen, as the connection set-up says), and
// the family's table.  The colour requests are in colour_requests.cpp.
#include <xcb/xproto.h>

#include <algorithm>
#include <vector>

#include "dispatch/colormap_cells.h"
#include "dispatch/colormap_display.h"
#include "dispatch/colormap_family.h"
#include "dispatch/events.h"
#include "dispatch/reply.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "dispatch/screens.h"
#include "dispatch/xserver.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// ColormapNotify to every window using the map (its own or inherited).
void notifyWindows(const std::vector<WindowPtr> &windows, XID colormap, bool isNew, uint8_t state) {
    for (WindowPtr pWin : windows) {
        const uint32_t id = pWin->drawable.id;
        deliverToSelectors(pWin, XCB_EVENT_MASK_COLOR_MAP_CHANGE, [&](const ByteOrder &o) {
            xcb_colormap_notify_event_t e{};
            e.response_type = XCB_COLORMAP_NOTIFY;
            e.window = o(id);
            e.colormap = o(colormap);
            e._new = isNew;
            e.state = state;
            return eventBytes(e);
        });
    }
}

void notifyState(ColormapPtr pmap, uint8_t state) {
    notifyWindows(server::WindowsWithColormap(pmap->pScreen, pmap->mid), pmap->mid, false, state);
}

void installColormap(ColormapPtr pmap) {
    ColormapPtr old = server::InstalledColormap(pmap->pScreen);
    if (old == pmap) return;
    if (old) {
        server::UninstallColormap(old);
        notifyState(old, XCB_COLORMAP_STATE_UNINSTALLED);
    }
    server::InstallColormap(pmap);
    notifyState(pmap, XCB_COLORMAP_STATE_INSTALLED);
}

// The default map takes the place of an uninstalled one.
void uninstallColormap(ColormapPtr pmap) {
    ColormapPtr def = defaultColormap(pmap->pScreen);
    if (server::InstalledColormap(pmap->pScreen) != pmap || pmap == def) return;
    server::UninstallColormap(pmap);
    notifyState(pmap, XCB_COLORMAP_STATE_UNINSTALLED);
    if (def) installColormap(def);
}

// How a colormap goes, by FreeColormap or with its client: uninstalled,
// windows naming it get None (and a ColormapNotify), their cells forgotten.
void freeColormapResource(uint32_t, void *value) {
    auto *pmap = static_cast<ColormapPtr>(value);
    ScreenPtr pScreen = pmap->pScreen;
    if (pmap->mid == pScreen->defColormap) return;
    uninstallColormap(pmap);
    // Every window naming the map gets None; only those whose parent uses
    // another map are told, as X servers tell them (a window with its
    // parent's colormap shares the parent's attribute there).
    const std::vector<WindowPtr> users = server::WindowsWithColormap(pScreen, pmap->mid);
    const std::vector<WindowPtr> holders = server::WindowsWithColormap(pScreen, pmap->mid, false);
    std::vector<WindowPtr> told;
    for (WindowPtr pWin : holders)
        if (std::find(users.begin(), users.end(), pWin->parent) == users.end()) told.push_back(pWin);
    for (WindowPtr pWin : holders) server::SetWindowColormap(pWin, 0);
    notifyWindows(told, XCB_NONE, true, XCB_COLORMAP_STATE_UNINSTALLED);
    forgetColormapCells(pmap);
    server::FreeColormap(pmap);
    for (WindowPtr pWin : holders) showWindowColormap(pWin);
}

void createColormap(Client &c, const Request &r) {
    auto q = r.fixed<xcb_create_colormap_request_t>();
    r.requireSize(sizeof q);
    const uint32_t mid = r.order()(q.mid);
    checkNewID(c, mid, RT_COLORMAP);
    const uint32_t window = r.order()(q.window);
    WindowPtr pWin = lookupWindow(window);
    const bool allocAll = checkRange(q.alloc, XCB_COLORMAP_ALLOC_NONE, XCB_COLORMAP_ALLOC_ALL);
    VisualPtr pVisual = findVisual(pWin->drawable.pScreen, r.order()(q.visual));
    if (!pVisual) fail(XCB_MATCH, window);
    // Static classes have no cells a client could own.
    if (allocAll && !(pVisual->c_class & 1)) fail(XCB_MATCH, window);
    ColormapPtr pmap = server::CreateColormap(pWin->drawable.pScreen, pVisual, allocAll);
    if (!pmap) badAlloc();
    if (!server::RebindResource(pmap->mid, mid)) {
        server::FreeColormap(pmap);
        badIDChoice(mid);
    }
    if (allocAll) noteAllocAll(pmap, c.index());
}

void freeColormap(Client &, const Request &r) {
    auto q = r.fixed<xcb_free_colormap_request_t>();
    r.requireSize(sizeof q);
    const uint32_t id = r.order()(q.cmap);
    lookupColormap(id);
    freeResource(id);
}

// The client's allocations move to a new map with their colours (all cells
// when it made the map with AllocAll) and are freed in the old one.
void copyColormapAndFree(Client &c, const Request &r) {
    auto q = r.fixed<xcb_copy_colormap_and_free_request_t>();
    r.requireSize(sizeof q);
    const uint32_t mid = r.order()(q.mid);
    checkNewID(c, mid, RT_COLORMAP);
    ColormapPtr src = lookupColormap(r.order()(q.src_cmap));
    const bool all = madeWithAllocAll(src, c.index());
    ColormapPtr dst = server::CreateColormap(src->pScreen, src->pVisual, all);
    if (!dst) badAlloc();
    if (!server::RebindResource(dst->mid, mid)) {
        server::FreeColormap(dst);
        badIDChoice(mid);
    }
    if (all) {
        server::CopyCellColours(src, dst);
        server::FreeAllCells(src);
        noteAllocAll(src, 0);
        noteAllocAll(dst, c.index());
        return;
    }
    for (const HeldCell &held : cellsHeldBy(src, c.index())) {
        const server::Rgb colour = server::CellColour(src, held.cell);
        for (int i = 0; i < held.count; ++i) {
            if (server::TakeCell(dst, held.cell, held.writable, colour))
                holdCells(dst, c.index(), std::span(&held.cell, 1), held.writable);
            releaseCell(src, c.index(), held.cell);
        }
    }
}

void installColormapRequest(Client &, const Request &r) {
    auto q = r.fixed<xcb_install_colormap_request_t>();
    r.requireSize(sizeof q);
    installColormap(lookupColormap(r.order()(q.cmap)));
}

void uninstallColormapRequest(Client &, const Request &r) {
    auto q = r.fixed<xcb_uninstall_colormap_request_t>();
    r.requireSize(sizeof q);
    uninstallColormap(lookupColormap(r.order()(q.cmap)));
}

void listInstalledColormaps(Client &c, const Request &r) {
    auto q = r.fixed<xcb_list_installed_colormaps_request_t>();
    r.requireSize(sizeof q);
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    ColormapPtr installed = server::InstalledColormap(pWin->drawable.pScreen);
    xcb_list_installed_colormaps_reply_t rep{};
    rep.cmaps_len = c.order()(static_cast<uint16_t>(installed ? 1 : 0));
    WireWriter w = replyWriter(c, rep);
    if (installed) w.card32(installed->mid);
    c.sendReply(w);
}

constexpr RequestEntry kRequests[] = {
    {XCB_CREATE_COLORMAP, "CreateColormap", createColormap},
    {XCB_FREE_COLORMAP, "FreeColormap", freeColormap},
    {XCB_COPY_COLORMAP_AND_FREE, "CopyColormapAndFree", copyColormapAndFree},
    {XCB_INSTALL_COLORMAP, "InstallColormap", installColormapRequest},
    {XCB_UNINSTALL_COLORMAP, "UninstallColormap", uninstallColormapRequest},
    {XCB_LIST_INSTALLED_COLORMAPS, "ListInstalledColormaps", listInstalledColormaps},
    {XCB_ALLOC_COLOR, "AllocColor", allocColor},
    {XCB_ALLOC_NAMED_COLOR, "AllocNamedColor", allocNamedColor},
    {XCB_ALLOC_COLOR_CELLS, "AllocColorCells", allocColorCells},
    {XCB_ALLOC_COLOR_PLANES, "AllocColorPlanes", allocColorPlanes},
    {XCB_FREE_COLORS, "FreeColors", freeColors},
    {XCB_STORE_COLORS, "StoreColors", storeColors},
    {XCB_STORE_NAMED_COLOR, "StoreNamedColor", storeNamedColor},
    {XCB_QUERY_COLORS, "QueryColors", queryColors},
    {XCB_LOOKUP_COLOR, "LookupColor", lookupColor},
};

}  // namespace

std::span<const RequestEntry> colormapRequests() { return kRequests; }

ColormapPtr defaultColormap(ScreenPtr pScreen) {
    return static_cast<ColormapPtr>(LookupIDByType(pScreen->defColormap, RT_COLORMAP));
}

void prepareColormaps() {
    setResourceFreer(RT_COLORMAP, freeColormapResource);
    static const bool registered = [] {
        xserver().onClientDestroyed([](Client &c) { releaseClientCells(c.index()); });
        return true;
    }();
    (void)registered;
    // The default map holds BlackPixel and WhitePixel only: the colour cube
    // an 8-bit X server adds comes with its RENDER extension, which is not
    // offered here, so clients get the cells from 2 up, as there without it.
}

}  // namespace em8::dispatch
