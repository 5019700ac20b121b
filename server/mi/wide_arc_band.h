// The band a wide line sweeps along an ellipse: the points e(t) + s n(t),
// |s| <= h, for t over the arc's sweep, n the outward unit normal at e(t).
// While h stays below the ellipse's tightest radius of curvature the band
// is bounded by the two curves parallel to the ellipse at +h and -h and,
// for a partial arc, by the normals at its two ends.  Each row is scanned
// from where those curves cross the row's centre, solved for exactly, so a
// pixel centre a hair inside the band is drawn however close it lies to
// its edge (chords of the curves would cut such pixels off).
#pragma once

#include "mi/arc_geometry.h"
#include "mi/span_emit.h"
#include "mi/wide_line.h"

namespace em8::draw {

// The outward unit normal of the ellipse at parameter t (screen
// coordinates, y down).
VecF outwardNormal(const ArcGeometry &g, double t);

// The cap at end point p of a wide arc whose line leaves p in direction
// out, as the real server draws it: a round cap is the regular polygon
// inscribed in the circle of radius h about p with a side for about each
// unit of the circle's length, two of its corners on the line's edges;
// the others as a wide line's (addCap).
void addArcCap(PointF p, VecF out, int capStyle, double h, Coverage &cov);
// The same cap, its round form only the half of the polygon beyond p
// along out: a double-dashed arc's caps at its ends, whose other half the real
// server leaves to the dash beside them.
void addArcHalfCap(PointF p, VecF out, int capStyle, double h, Coverage &cov);

// The outer outline's topmost and leftmost points, where they lie on the
// sweep: a pixel centre exactly there is inside (the line lies below, or
// to the right), but the band's row through the top only touches the
// curve there (the leftmost one the band's crossings find too, a rounding
// error aside).  The bottommost and rightmost points are outside by the
// same rule.
void addOuterExtremes(const ArcGeometry &g, double h, Coverage &cov);

// The unit vector pointing away from the arc at its end point t: back
// along the path at the start, on along it at the end.  Where the path
// stands still (the turning point of a flat arc), away from the centre.
VecF awayFromArc(const ArcGeometry &g, double t, bool atStart);

// The cap at end point p of an arc of an ellipse with no width or no
// height, as the real server draws it: a round one as an arc's
// (addArcCap) leaving p along the line (a point's as a lying line's), a
// projecting one the square of side 2h centred on p (it reaches back as
// far as on, which shows where the line turns back on itself).
void addFlatArcCap(const ArcGeometry &g, PointF p, int capStyle, double h, Coverage &cov);

// The band of an arc of an ellipse with no width or no height: the
// stretch of its line the sweep covers, with square ends (no caps).
void addFlatArcBand(const ArcGeometry &g, double h, Coverage &cov);

// Adds the band of half-width h along the arc to cov, caps left out: by
// its two bounding curves where it is simple, else (the inner curve
// folding over itself where the line is wider than the ellipse is
// curved) its outer half so and its inner half as the union of the
// quadrilaterals between successive inward normals.
void addWideArcBand(const ArcGeometry &g, double h, Coverage &cov);

// Whether the band has the simple outline described above.
bool bandIsSimple(const ArcGeometry &g, double h);

// Adds the pixels of the band between the curves at outer and inner along
// the outward normal (inner < outer) to cov by the pixel-centre rule (caps
// are not part of it).  A centre exactly on the top of the inner curve is
// not the band's (the band lies above it).  The inner curve must not fold:
// for inner = -h, g must satisfy bandIsSimple.
void addArcBand(const ArcGeometry &g, double outer, double inner, Coverage &cov);

}  // namespace em8::draw
