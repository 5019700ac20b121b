// Filled polygons of integer vertices scanned straight into the GC's
// FillSpans: edges sorted once by their top row, an active edge table
// stepped row by row with exact integer arithmetic, and the spans of each
// row handed over as they come (sorted and disjoint, no Coverage).  The
// pixels are those of scanPolygon (the pixel-centre rule, both fill
// rules), which stays the general routine this one is tested against.
#pragma once

#include "host/services.h"

namespace em8::draw {

// Fills the polygon of the request's points (CoordModeOrigin or
// CoordModePrevious) under the GC's fill rule.  False, with nothing drawn,
// when a vertex lies too far off for exact integer arithmetic: the caller
// then draws with fillPolygonReference.
bool fillPolygonDirect(DrawablePtr pDraw, GCPtr pGC, int mode, int count,
                       const DDXPointRec *pts);

// The same polygon through scanPolygon and a Coverage.
void fillPolygonReference(DrawablePtr pDraw, GCPtr pGC, int mode, int count,
                          const DDXPointRec *pts);

}  // namespace em8::draw
