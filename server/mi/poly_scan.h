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

}  // namespace em8::draw
