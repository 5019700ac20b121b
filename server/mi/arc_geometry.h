// The geometry of an arc request.  An arc lies on the ellipse inscribed in
// the rectangle (x, y, width, height); angles are in 64ths of a degree,
// counter-clockwise from three o'clock, and (as the protocol's skewed
// angles amount to) they are the ellipse's parameter: the point at angle t
// is (cx + rx cos t, cy - ry sin t).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "mi/poly_scan.h"

namespace em8::draw {

struct ArcGeometry {
    double cx, cy, rx, ry;  // screen coordinates
    double start;           // radians
    double extent;          // radians, in [0, 2 pi]; drawn counter-clockwise from start
    bool clockwise = false;  // the request's sweep runs the other way (from start + extent)
    bool full() const { return extent >= 2 * M_PI; }
    PointF at(double t) const { return {cx + rx * std::cos(t), cy - ry * std::sin(t)}; }
};

inline ArcGeometry arcGeometry(const xArc &arc, Origin o) {
    ArcGeometry g;
    g.rx = arc.width / 2.0;
    g.ry = arc.height / 2.0;
    g.cx = static_cast<double>(o.x + arc.x) + g.rx;
    g.cy = static_cast<double>(o.y + arc.y) + g.ry;
    double a1 = arc.angle1 / 64.0 * M_PI / 180.0;
    // A sweep of more than a whole turn is a whole turn (from angle1).
    double a2 = std::clamp(arc.angle2 / 64.0, -360.0, 360.0) * M_PI / 180.0;
    g.clockwise = a2 < 0;
    if (a2 < 0) a1 += a2, a2 = -a2;  // the same arc, drawn the other way round
    g.start = a1;
    g.extent = std::min(a2, 2 * M_PI);
    return g;
}

// Whether anything of the arc's ellipse, drawn with a line reaching margin
// beyond it, can fall inside the clip box.
inline bool mayTouch(const ArcGeometry &g, double margin, const ClipBox &clip) {
    return g.cx + g.rx + margin >= static_cast<double>(clip.x1) &&
           g.cx - g.rx - margin <= static_cast<double>(clip.x2) &&
           g.cy + g.ry + margin >= static_cast<double>(clip.y1) &&
           g.cy - g.ry - margin <= static_cast<double>(clip.y2);
}

// The rows of a filled ellipse (ellipseRow) by their distance dy from the
// centre, negative above it, with the division done once per ellipse.
class EllipseRows {
public:
    EllipseRows(double cx, double rx, double ry) : cx_(cx), rx_(rx), invRy_(1 / ry) {}
    ColumnRun at(double dy) const {
        double k = dy * invRy_;
        return ellipseRow(cx_, rx_, 1 - k * k, dy < 0);
    }
    // Rows dy and -dy are alike, unless they touch the top and bottom.
    bool mirrors(double dy) const {
        double k = dy * invRy_;
        return std::fabs(1 - k * k) > kOnCentre;
    }

private:
    double cx_, rx_, invRy_;
};

// Points along the arc from its start to its end, spaced so that the
// chords stay within maxError of the curve (at least two points unless
// the arc is empty).
std::vector<PointF> arcSamples(const ArcGeometry &g, double maxError);

}  // namespace em8::draw
