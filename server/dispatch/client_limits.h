// What one client may make the server hold, beyond which its requests that
// would make more fail with BadAlloc and change nothing.  The counts are the
// resource table's (by the client's id range), so resources a client left
// behind in a retained close-down mode count for no live client.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dispatch/client.h"
#include "host/services.h"

namespace em8::dispatch {

struct ClientLimits {
    static constexpr std::size_t kWindows = 4096;
    static constexpr std::size_t kPixmaps = 16384;
    static constexpr std::size_t kGCs = 16384;
    static constexpr std::size_t kColormaps = 1024;
    static constexpr std::size_t kFonts = 1024;
    static constexpr std::size_t kCursors = 4096;
    // Not resources, but as much theirs to flood: atoms a client may add
    // to the server's table (atoms last until the server resets),
    // properties on one window, passive grabs a client may hold.
    static constexpr std::size_t kAtoms = 16384;
    static constexpr std::size_t kPropertiesPerWindow = 1024;
    static constexpr std::size_t kPassiveGrabs = 4096;
    // Pixel storage of pixmaps: one client's, and all of the server's
    // (frame buffers included).
    static constexpr std::size_t kPixmapBytes = std::size_t{256} << 20;
    static constexpr std::size_t kAllPixmapBytes = std::size_t{1} << 30;

    // How many resources of a type a client may hold (no limit: SIZE_MAX).
    static std::size_t of(RESTYPE type);
};

}  // namespace em8::dispatch
