// Wide dashed arcs.  Dashes are measured along the ellipse from where the
// request's sweep starts, in the direction it runs, one after the other:
// each ends at a whole 64th of a degree (see DashWalk), where the next
// begins.  Each dash is the band the line's normals sweep over its
// stretch of the arc, so it ends along the normals there (on an ellipse
// with no width or no height, the stretch of its line it covers); it
// takes the GC's cap style where it ends inside the arc for LineOnOffDash
// (square ends where the two colours of LineDoubleDash meet), and a
// partial arc takes the GC's caps at its two ends.  A pixel that several
// dashes cover shows an even one over any odd one, else the last along
// the arc.
#pragma once

#include "mi/arc_geometry.h"
#include "mi/dash_pattern.h"

namespace em8::draw {

void drawWideDashedArc(DrawablePtr pDraw, GCPtr pGC, const ArcGeometry &g, const DashPattern &dashes);

}  // namespace em8::draw
