// Scan conversion of filled shapes by the pixel-centre rule: a pixel is
// drawn when its centre lies inside the shape; a centre exactly on a left
// or top edge is inside, on a right or bottom edge outside.  Coordinates
// coincide with pixel centres (as the protocol has it): pixel (x, y) is
// centred on the point (x, y).  All coordinates are screen coordinates.
#pragma once

#include <span>
#include <vector>

#include "mi/span_emit.h"

namespace em8::draw {

struct PointF {
    double x, y;
};

// Fills the area enclosed by the contours (each implicitly closed) under
// EvenOddRule or WindingRule.
void scanPolygon(std::span<const std::vector<PointF>> contours, int fillRule, Coverage &cov);
void scanPolygon(const std::vector<PointF> &contour, int fillRule, Coverage &cov);

// Fills the disc of radius r around (cx, cy).
void scanDisc(double cx, double cy, double r, Coverage &cov);

// The first pixel column (or row) whose centre lies at or after x.
long firstColumnFrom(double x);

// The columns [x1, x2) of one row of a filled ellipse (a disc being one):
// the pixels whose centres lie within rx sqrt(q) of cx, q = 1 - (dy / ry)^2
// for the row's distance dy from the centre.  Where q is (nearly) 0, the
// row touches the top or bottom of the curve: the pixel on the topmost
// point is drawn when that point is a pixel centre (the interior lies
// below it), nothing at the bottom.
struct ColumnRun {
    long x1 = 0, x2 = 0;
};
ColumnRun ellipseRow(double cx, double rx, double q, bool aboveCentre);

}  // namespace em8::draw
