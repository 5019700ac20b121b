// Whether a routine may write the 8-bit frame buffer itself instead of
// handing its pixels to the GC's FillSpans slot: it may while that slot is
// the renderer's own filler, or a wrapper (a translating layer above the
// renderer) that says it currently only forwards to that filler.
#pragma once

#include <optional>

#include "cfb/raster.h"
#include "host/services.h"
#include "server/direct_drawing.h"

namespace em8::draw {

// The GC's FillSpans slot, right now, does just what the renderer's filler
// for its state does.
bool spansReachRenderer(GCPtr pGC);

// What a routine writes directly: the drawable's 8-bit pixels and the GC's
// composite clip (screen coordinates for windows).
struct DirectTarget {
    cfb::Raster raster;
    RegionPtr clip = nullptr;
};
// Nothing unless the drawable is 8 bits deep, the GC carries the
// renderer's private and composite clip, its spans reach the renderer and
// the journal is not recording calls (direct writes make none).
std::optional<DirectTarget> directTarget(DrawablePtr pDraw, GCPtr pGC);

}  // namespace em8::draw
