// Wide dashed paths, shared by wide dashed lines and wide dashed arcs.
#pragma once

#include <vector>

#include "mi/dash_pattern.h"
#include "mi/poly_scan.h"

namespace em8::draw {

// Draws the path (screen coordinates) with the GC's width, cap style and
// line style, joining its interior points with joinStyle.
void drawWideDashPath(DrawablePtr pDraw, GCPtr pGC, const std::vector<PointF> &path,
                      const DashPattern &dashes, int joinStyle);

}  // namespace em8::draw
