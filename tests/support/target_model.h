// An independent model of what the 24-bit target must show: the colour of
// an 8-bit pixel under a colormap, read straight from the colormap's cells;
// which window shows at each screen pixel, from the window geometry and the
// stacking order alone; and the check that one request left the target
// consistent with the frame buffer.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/services.h"

namespace em8::test {

// Target word of an 8-bit pixel under the colormap's current cells.
uint32_t modelColour(const ColormapRec &map, uint8_t pixel);

// The colormap a window is shown with: its own, else its nearest
// ancestor's; null for None or an id that names no colormap.
ColormapPtr modelColormapOf(WindowPtr pWin);

// For every screen pixel (row-major), the realized InputOutput window that
// shows there (its inside or its border), or null.
std::vector<WindowPtr> modelOwners(ScreenPtr pScreen);

// The frame buffer and the target of a screen at one moment, row-major.
struct ScreenSnapshot {
    int width = 0, height = 0;
    std::vector<uint8_t> frameBuffer;
    std::vector<uint32_t> target;
};
ScreenSnapshot takeSnapshot(ScreenPtr pScreen);

struct ModelMismatch {
    int x, y;
    uint32_t want, got;
    std::string why;
};

// Checks one request, given the screen before and after it and the owners
// of the pixels (unchanged by the request).  Every frame-buffer pixel that
// changed must show on the target in its owner's colours as they are now;
// a target pixel may change only where a window shows, and then to the
// same colour.  When `touchable` is not empty, only those windows may
// change.  At most `limit` mismatches are returned.
std::vector<ModelMismatch> checkRequest(const ScreenSnapshot &before, const ScreenSnapshot &after,
                                        const std::vector<WindowPtr> &owners,
                                        const std::set<WindowPtr> &touchable,
                                        std::size_t limit = 8);

std::string describe(const std::vector<ModelMismatch> &mismatches);

}  // namespace em8::test
