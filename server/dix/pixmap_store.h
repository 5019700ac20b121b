// Server-internal pixmap services: creation with a chosen row stride, and
// the registry of live pixmaps that a server reset frees.
#pragma once

#include "host/services.h"

namespace em8::server {

// devKind 0: rows padded to 32 bits; otherwise any stride that holds a row.  Null for a bad depth,
// size or stride, or when out of memory.  The pixels are zeroed.
PixmapPtr createPixmapWithStride(ScreenPtr pScreen, int width, int height, int depth, int devKind);
// Frees the pixmap whatever its reference count.
void freePixmap(PixmapPtr pPixmap);
// Frees every pixmap still alive (server reset).
void freeAllPixmaps();
bool isLivePixmap(const PixmapRec *pPixmap);

}  // namespace em8::server
