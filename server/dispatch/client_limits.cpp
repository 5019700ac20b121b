/*
 * Checks a client's holdings in the resource table before a request creates more, and raises
 * BadAlloc when the new item would exceed a limit.
 */
#include "dispatch/client_limits.h"

#include <cstdint>

#include "dispatch/protocol_error.h"
#include "dispatch/resources.h"
#include "server.h"

namespace em8::dispatch {

static_assert(kClientIdBits == server::kResourceOwnerBits,
              "the resource table counts by the clients' id ranges");

std::size_t ClientLimits::of(RESTYPE type) {
    switch (type) {
    case RT_WINDOW: return kWindows;
    case RT_PIXMAP: return kPixmaps;
    case RT_GC: return kGCs;
    case RT_COLORMAP: return kColormaps;
    case RT_FONT: return kFonts;
    case RT_CURSOR: return kCursors;
    default: return SIZE_MAX;
    }
}

// The count excludes the resource about to be made, hence >=: with 4095 windows held one more
// passes, with 4096 it fails.
void checkNewID(const Client &client, uint32_t id, RESTYPE type) {
    checkNewID(client, id);
    if (server::ResourcesOwned(server::ResourceOwnerOf(client.resourceBase()), type) >=
        ClientLimits::of(type))
        badAlloc();
}

void checkPixmapBudget(const Client &client, int width, int height, int depth) {
    const std::size_t bytes = server::PixmapStorageBytes(width, height, depth);
    const std::size_t held = server::PixmapBytesOwned(server::ResourceOwnerOf(client.resourceBase()));
    // Compares with the room left instead of adding, so a huge size cannot wrap the sum; min stops
    // the subtraction going below zero. With 200 MiB held, 56 MiB remain.
    if (bytes > ClientLimits::kPixmapBytes - std::min(held, ClientLimits::kPixmapBytes) ||
        bytes > ClientLimits::kAllPixmapBytes -
                    std::min(server::PixmapBytesHeld(), ClientLimits::kAllPixmapBytes))
        badAlloc();
}

}  // namespace em8::dispatch
