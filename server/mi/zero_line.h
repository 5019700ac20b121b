// Thin (zero-width) lines.  The pixels of a segment from a to b: along the
// major axis (x when |dx| >= |dy|) every column from a to b, and on the
// minor axis the coordinate of the true line rounded to the nearest pixel.
// A true coordinate exactly half-way between two pixels goes to the one
// nearer b (the line steps as soon as it may), as real servers draw it; so
// a line drawn from b to a can differ from one drawn from a to b at ties,
// which the protocol allows for thin lines.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "mi/span_emit.h"

namespace em8::draw {

// Visits the pixels of the segment a to b (screen coordinates) as
// visit(x, y, step), step being the distance from a along the major axis.
// The end point b is visited only when includeLast.  Only the part of the
// major axis inside the clip box is walked.
template <class Visit>
void zeroSegment(PointL a, PointL b, bool includeLast, const ClipBox &clip, Visit visit) {
    long dx = b.x - a.x, dy = b.y - a.y;
    long adx = std::labs(dx), ady = std::labs(dy);
    long steps = std::max(adx, ady);
    long last = includeLast ? steps : steps - 1;
    if (last < 0) return;
    if (steps == 0) {
        visit(a.x, a.y, 0L);
        return;
    }
    bool xMajor = adx >= ady;
    long major0 = xMajor ? a.x : a.y;
    long minor0 = xMajor ? a.y : a.x;
    long dMajor = xMajor ? dx : dy;
    long dMinor = xMajor ? dy : dx;
    long dir = dMajor > 0 ? 1 : -1;
    long lo = xMajor ? clip.x1 : clip.y1, hi = xMajor ? clip.x2 : clip.y2;
    // Steps whose major coordinate lies in [lo, hi).
    long s0 = 0, s1 = last;
    if (dir > 0)
        s0 = std::max(s0, lo - major0), s1 = std::min(s1, hi - 1 - major0);
    else
        s0 = std::max(s0, major0 - (hi - 1)), s1 = std::min(s1, major0 - lo);
    for (long s = s0; s <= s1; ++s) {
        long t = s * dir;
        // minor = minor0 + dMinor * s / |dMajor| rounded, halves away
        // from minor0, in integers.
        long n = std::labs(dMinor) * s, d = std::labs(dMajor);
        long minor = minor0 + (dMinor < 0 ? -1 : 1) * ((2 * n + d) / (2 * d));
        long major = major0 + t;
        if (xMajor)
            visit(major, minor, s);
        else
            visit(minor, major, s);
    }
}

// The pixel steps a segment adds to the length of a thin path.
inline long zeroSegmentSteps(PointL a, PointL b) {
    return std::max(std::labs(b.x - a.x), std::labs(b.y - a.y));
}

// Whether a thin path draws its own end point: not for CapNotLast, and not
// when the path is closed (its last line joins its first, whose first
// point is drawn already).
inline bool drawsLastPoint(const std::vector<PointL> &path, bool capNotLast) {
    bool closed = path.size() > 2 && path.front() == path.back();
    return !capNotLast && !closed;
}

// Rasterises a thin polyline (screen coordinates) into the coverage; each
// segment leaves out its end point, which the next one begins with; the
// path's own end point is drawn as drawsLastPoint says.
void zeroPolyline(const std::vector<PointL> &path, bool capNotLast, Coverage &cov);

}  // namespace em8::draw
