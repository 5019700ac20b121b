// Resources as clients name them: checking a new id, finding an id of the
// right type (or the protocol error that names it), and freeing what a
// client leaves behind.
#pragma once

#include <cstdint>
#include <optional>

#include "dispatch/client.h"
#include "host/services.h"
#include "server.h"

namespace em8::dispatch {

// Resource types the protocol side adds to the server's.
constexpr RESTYPE RT_PASSIVE_GRAB = 16;

// BadIDChoice unless id is in the client's range and unused.
void checkNewID(const Client &client, uint32_t id);
// As above, and BadAlloc when the client holds as many resources of the
// type as dispatch/client_limits.h lets it.
void checkNewID(const Client &client, uint32_t id, RESTYPE type);
// BadAlloc, before anything is allocated, when a pixmap of this size would
// take the client's (or the server's) pixmap storage past its limit.
void checkPixmapBudget(const Client &client, int width, int height, int depth);

// A resource as clients may name it: the server's own pixmaps and GCs (the
// frame buffers, the 24-bit targets and their GCs, pixmaps a client freed
// while something still held them) are no client's to name, so they are
// not found; its roots and default colormaps are.
std::optional<server::ResourceEntry> lookupVisible(uint32_t id);

WindowPtr lookupWindow(uint32_t id);       // BadWindow
DrawablePtr lookupDrawable(uint32_t id);   // a window or pixmap; BadDrawable
PixmapPtr lookupPixmap(uint32_t id);       // BadPixmap
GCPtr lookupGC(uint32_t id);               // BadGC
ColormapPtr lookupColormap(uint32_t id);   // BadColor
void *lookupTyped(uint32_t id, RESTYPE type, uint8_t error);

// How resources of a type are freed when their client goes (or FreeX
// requests name them).  Types without one are only forgotten.
using ResourceFreer = void (*)(uint32_t id, void *value);
void setResourceFreer(RESTYPE type, ResourceFreer freer);
// Frees one resource through its type's freer and forgets its id.
void freeResource(uint32_t id);
// Frees every resource of the client, windows first (whatever its
// close-down mode: the caller decides).
void freeClientResources(Client &client);

}  // namespace em8::dispatch
