// Wide lines as unions of filled pieces: a rectangle along every segment,
// caps at the open ends, join pieces where segments meet.  Every piece is
// scanned by the pixel-centre rule into one coverage, so a pixel inside
// several pieces of a request is drawn once.  Screen coordinates.
#pragma once

#include <vector>

#include "mi/poly_scan.h"

namespace em8::draw {

struct VecF {
    double x, y;
};

// The pieces are added to a Sink: a Coverage (merging what overlaps), or
// a SpanBatch (straight to FillSpans, overlaps drawn again) where drawing
// a pixel twice shows as drawing it once.

// The body of a segment from a to b, half-width h, square ends.
template <class Sink>
void addSegmentBody(PointF a, PointF b, double h, Sink &sink);
// A cap at end point p of a line leaving p in direction out (unit, pointing
// away from the line).  CapButt and CapNotLast add nothing.
template <class Sink>
void addCap(PointF p, VecF out, int capStyle, double h, Sink &sink);
// What a line of zero length at p draws: a disc for CapRound, an
// axis-aligned square for CapProjecting, nothing otherwise.
template <class Sink>
void addPointCap(PointF p, int capStyle, double h, Sink &sink);
// The join at p between a segment arriving in direction in and one
// leaving in direction out (both unit vectors).
template <class Sink>
void addJoin(PointF p, VecF in, VecF out, int joinStyle, double h, Sink &sink);

// A whole wide polyline.  When closed, the path's end is joined to its
// start instead of capped.
template <class Sink>
void addWidePath(std::vector<PointF> path, bool closed, double width, int capStyle, int joinStyle,
                 Sink &sink);

// Request points as real screen coordinates.
std::vector<PointF> toReal(const std::vector<PointL> &points);

// The unit vector from a to b, and the distance; {0, 0} for equal points.
VecF direction(PointF a, PointF b, double *length = nullptr);

}  // namespace em8::draw
