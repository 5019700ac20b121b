// What each owner of resource ids holds, as the resource table counts it:
// ids are owned by the range their bits above kResourceOwnerBits name (an
// X server's clients each get one such range; range 0 is the server's).
// The counts follow every add, free and rebind, so that a limit can be
// checked before a resource is made, at no more cost than a lookup.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/services.h"

namespace em8::server {

constexpr int kResourceOwnerBits = 21;
constexpr XID ResourceOwnerOf(XID id) { return id >> kResourceOwnerBits; }

// Resources of one type whose ids the owner's range holds.
std::size_t ResourcesOwned(XID owner, RESTYPE type);
// Bytes of pixel storage of the pixmaps whose ids the owner's range holds,
// and of all pixmaps in the table.
std::size_t PixmapBytesOwned(XID owner);
std::size_t PixmapBytesHeld();
// The storage a pixmap of this size and depth takes (rows padded as the
// server pads them), without making it.
std::size_t PixmapStorageBytes(int width, int height, int depth);

}  // namespace em8::server
