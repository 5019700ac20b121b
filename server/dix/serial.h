// Drawable serial numbers: one counter for every window and pixmap, so
// distinct drawables never share a value.  Never 0, and always below
// 0x80000000, because a GC keeps its change flag in the top bit of the
// serial it copies from a drawable.
#pragma once

#include <cstdint>

namespace em8::server {

inline uint32_t NextSerialNumber() {
    static uint32_t last = 0;
    last = (last >= 0x7fffffffu) ? 1 : last + 1;
    return last;
}

}  // namespace em8::server
