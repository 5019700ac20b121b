// Drawing arc outlines, shared by the thin and the wide arc routines.
#pragma once

#include <vector>

#include "mi/span_emit.h"

namespace em8::draw {

// The pixel chain of a thin arc, screen coordinates, in the order of the
// request's sweep.
std::vector<PointL> thinArcPath(const xArc &arc, Origin o);
// Draws thin arcs with the GC's line style.
void drawThinArcs(DrawablePtr pDraw, GCPtr pGC, int narcs, const xArc *parcs);

}  // namespace em8::draw
