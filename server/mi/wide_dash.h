// Wide dashed paths, shared by wide dashed lines and wide dashed arcs.
#pragma once

#include <vector>

#include "mi/dash_pattern.h"
#include "mi/poly_scan.h"

namespace em8::draw {

// How far the dash pattern moves on over one segment of a path: a line's
// segment moves it by its length rounded up to whole pixels (as real
// servers do); the short chords that follow a curve by their real length.
enum class DashAdvance { wholePixels, realLength };

// Draws the path (screen coordinates) with the GC's width, cap style and
// line style, joining its interior points with joinStyle.
void drawWideDashPath(DrawablePtr pDraw, GCPtr pGC, const std::vector<PointF> &path,
                      const DashPattern &dashes, int joinStyle, DashAdvance advance);

}  // namespace em8::draw
