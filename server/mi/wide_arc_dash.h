// Wide dashed arcs.  Dashes are measured along the ellipse from where the
// request's sweep starts, in the direction it runs, one after the other:
// each ends at a whole 64th of a degree (see DashWalk), where the next
// begins.  Each dash is the band the line's normals
// sweep over its stretch of the arc, so it ends along the normals there;
// it takes the GC's cap style where it ends inside the arc for
// LineOnOffDash (square ends where the two colours of LineDoubleDash
// meet), and a partial arc takes the GC's caps at its two ends.  A pixel
// shows the last dash along the arc that covers it.
#pragma once

#include "mi/arc_geometry.h"
#include "mi/dash_pattern.h"

namespace em8::draw {

// g must have a width and a height.
void drawWideDashedArc(DrawablePtr pDraw, GCPtr pGC, const ArcGeometry &g, const DashPattern &dashes);

}  // namespace em8::draw
