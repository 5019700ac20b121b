// Scan conversion of filled shapes by the pixel-centre rule: a pixel is
// drawn when its centre lies inside the shape; a centre exactly on a left
// or top edge is inside, on a right or bottom edge outside.  Coordinates
// coincide with pixel centres (as the protocol has it): pixel (x, y) is
// centred on the point (x, y).  All coordinates are screen coordinates.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "mi/span_emit.h"

namespace em8::draw {

struct PointF {
    double x, y;
};

// Where an edge crosses a row: the first pixel column at or after it, and
// the edge's direction (+1 down, -1 up).
struct Crossing {
    long column;
    int dir;
};

// The runs [start, end) of a row whose winding number is not zero, from its
// crossings in column order: run(start, end) for each.
template <class Run>
void forEachNonZeroRun(std::span<const Crossing> xs, Run run) {
    int winding = 0;
    long start = 0;
    for (const Crossing &c : xs) {
        const int before = winding;
        winding += c.dir;
        if (before == 0 && winding != 0) start = c.column;
        if (before != 0 && winding == 0) run(start, c.column);
    }
}

// Fills the area enclosed by the contours (each implicitly closed) under
// EvenOddRule or WindingRule.
void scanPolygon(std::span<const std::vector<PointF>> contours, int fillRule, Coverage &cov);
void scanPolygon(const std::vector<PointF> &contour, int fillRule, Coverage &cov);

// Fills the disc of radius r around (cx, cy).
void scanDisc(double cx, double cy, double r, Coverage &cov);

// Outlines are computed in floating point, so a boundary that passes
// exactly through pixel centres (a line at a 3-4-5 slope, say) comes out a
// rounding error to either side.  Values this close to a centre are taken
// as on it, so that the left-and-top-edge rule decides them.
inline constexpr double kOnCentre = 1e-9;

// The first pixel column (or row) whose centre lies at or after x.  Inline
// and without a call to ceil: shapes that go row by row ask it twice a row.
inline long firstColumnFrom(double x) {
    // Keeps absurd values from overflowing the conversion; the coverage
    // clips to the 16-bit range anyway.
    double v = std::clamp(x - kOnCentre, -1e9, 1e9);
    long c = static_cast<long>(v);  // towards zero: the ceiling for v <= 0
    return c < v ? c + 1 : c;
}

// The columns [x1, x2) of one row of a filled ellipse (a disc being one):
// the pixels whose centres lie within rx sqrt(q) of cx, q = 1 - (dy / ry)^2
// for the row's distance dy from the centre.  Where q is (nearly) 0, the
// row touches the top or bottom of the curve: the pixel on the topmost
// point is drawn when that point is a pixel centre (the interior lies
// below it), nothing at the bottom.
struct ColumnRun {
    long x1 = 0, x2 = 0;
};
inline ColumnRun ellipseRow(double cx, double rx, double q, bool aboveCentre) {
    if (std::fabs(q) <= kOnCentre) {
        long x = firstColumnFrom(cx);
        if (aboveCentre && std::fabs(static_cast<double>(x) - cx) <= kOnCentre) return {x, x + 1};
        return {};
    }
    if (q < 0) return {};
    double half = rx * std::sqrt(q);
    return {firstColumnFrom(cx - half), firstColumnFrom(cx + half)};
}

}  // namespace em8::draw
