// Thin dashed lines: the pixels of a thin line, each taking the dash its
// position along the path falls in (one unit per pixel step, carried on
// across the joints of a polyline).
#pragma once

#include <vector>

#include "mi/span_emit.h"

namespace em8::draw {

// Draws a thin dashed polyline (screen coordinates) with the GC's line
// style: even dashes in the foreground; odd dashes left out
// (LineOnOffDash) or drawn in the background pixel (LineDoubleDash).
void drawZeroDashPath(DrawablePtr pDraw, GCPtr pGC, const std::vector<PointL> &path);

// Draws the even (on) and odd (off) dashes of a double-dashed line: odd
// dashes take the background pixel in place of the foreground for solid
// and stippled fills, and are filled as even ones for tiled and opaque
// stippled fills.
void fillDashCoverages(DrawablePtr pDraw, GCPtr pGC, const Coverage &on, const Coverage &off);

}  // namespace em8::draw
