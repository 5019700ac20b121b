/*
 * Turns the ids clients send into server objects or throws the matching protocol error, and frees
 * resources through a table of one function per type. Typed lookups go through lookupVisible;
 * freeing asks the server directly, so it also reaches ids that lookupVisible hides.
 */
#include "dispatch/resources.h"

#include <array>

#include "dispatch/protocol_error.h"
#include "server.h"

namespace em8::dispatch {
namespace {

std::array<ResourceFreer, 32> &freers() {
    static std::array<ResourceFreer, 32> f{};
    return f;
}

}  // namespace

std::optional<server::ResourceEntry> lookupVisible(uint32_t id) {
    auto r = server::LookupResource(id);
    if (r && server::ResourceOwnerOf(id) == 0 && (r->type == RT_PIXMAP || r->type == RT_GC)) return std::nullopt;
    return r;
}

void checkNewID(const Client &client, uint32_t id) {
    // Id 0 is refused whatever the client's range.
    if (!client.owns(id) || id == 0 || server::LookupResource(id)) badIDChoice(id);
}

void *lookupTyped(uint32_t id, RESTYPE type, uint8_t error) {
    auto r = lookupVisible(id);
    if (!r || r->type != type) fail(error, id);
    return r->value;
}

WindowPtr lookupWindow(uint32_t id) { return static_cast<WindowPtr>(lookupTyped(id, RT_WINDOW, XCB_WINDOW)); }
PixmapPtr lookupPixmap(uint32_t id) { return static_cast<PixmapPtr>(lookupTyped(id, RT_PIXMAP, XCB_PIXMAP)); }
GCPtr lookupGC(uint32_t id) { return static_cast<GCPtr>(lookupTyped(id, RT_GC, XCB_G_CONTEXT)); }
ColormapPtr lookupColormap(uint32_t id) {
    return static_cast<ColormapPtr>(lookupTyped(id, RT_COLORMAP, XCB_COLORMAP));
}

DrawablePtr lookupDrawable(uint32_t id) {
    auto r = lookupVisible(id);
    if (!r || (r->type != RT_WINDOW && r->type != RT_PIXMAP)) fail(XCB_DRAWABLE, id);
    // Reusing the stored pointer needs the drawable to be the first member of both windows and
    // pixmaps.
    return static_cast<DrawablePtr>(r->value);
}

void setResourceFreer(RESTYPE type, ResourceFreer freer) {
    if (type < freers().size()) freers()[type] = freer;
}

void freeResource(uint32_t id) {
    auto r = server::LookupResource(id);
    if (!r) return;
    ResourceFreer f = r->type < freers().size() ? freers()[r->type] : nullptr;
    if (f) f(id, r->value);
    // Comes after the freer, which may have moved the id: freePixmap rebinds a pixmap still held
    // elsewhere, so the record that survives is no longer under this id.
    server::FreeResource(id);
}

void freeClientResources(Client &client) {
    const std::vector<XID> ids = server::ResourceIDsIn(client.resourceBase(), kClientIdMask);
    // Windows first, so that nothing they hold is freed under them; a window
    // freed with an ancestor is gone by the time its own id comes up.
    for (XID id : ids) {
        auto r = server::LookupResource(id);
        if (r && r->type == RT_WINDOW) freeResource(id);
    }
    // The list predates the first pass, so each id is looked up again to skip those already gone.
    for (XID id : ids)
        if (server::LookupResource(id)) freeResource(id);
}

}  // namespace em8::dispatch
