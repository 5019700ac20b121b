// Wide arcs.  The outline is the pair of curves half the line width out
// and in from the ellipse along its normals, followed point by point close
// enough (a fiftieth of a pixel) to be filled as one polygon; its square
// ends lie along the normals at the arc's ends, and the GC's round or
// projecting caps are added there.  A full ellipse is the ring between the
// two curves.  Where the line is thicker than the ellipse is curved (the
// inner curve would fold over itself), and for dashed arcs, the centre
// line is drawn instead as a wide path of short chords (with round
// joints, or bevelled ones between dashes), which stays within a
// fiftieth of a pixel of the points within half the width of the curve
// (bevels: within a few tenths).
#include <algorithm>
#include <cmath>

#include "mi/arc_draw.h"
#include "mi/arc_geometry.h"
#include "mi/wide_dash.h"
#include "mi/wide_line.h"

namespace em8::draw {
namespace {

// The outward normal of the ellipse at parameter t (screen coordinates, y
// down).
VecF outwardNormal(const ArcGeometry &g, double t) {
    double nx = g.ry * std::cos(t), ny = -g.rx * std::sin(t);
    double len = std::hypot(nx, ny);
    return {nx / len, ny / len};
}

// False when the outline cannot be drawn this way (see above).
bool addArcOutline(const ArcGeometry &g, double h, int capStyle, Coverage &cov) {
    if (!(g.rx > 0 && g.ry > 0 && g.extent > 0)) return false;
    double tightest = std::min(g.rx * g.rx / g.ry, g.ry * g.ry / g.rx);
    if (h >= tightest) return false;
    // As many points as keep the chords of the outer curve within a
    // fiftieth of a pixel.
    ArcGeometry outer = g;
    outer.rx += h, outer.ry += h;
    std::size_t n = arcSamples(outer, 0.02).size();
    std::vector<PointF> out, in;
    out.reserve(n);
    in.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        double t = g.start + g.extent * static_cast<double>(i) / static_cast<double>(n - 1);
        PointF p = g.at(t);
        VecF nrm = outwardNormal(g, t);
        out.push_back({p.x + nrm.x * h, p.y + nrm.y * h});
        in.push_back({p.x - nrm.x * h, p.y - nrm.y * h});
    }
    if (g.full()) {
        std::reverse(in.begin(), in.end());
        std::vector<std::vector<PointF>> ring{out, in};
        scanPolygon(ring, WindingRule, cov);
        return true;
    }
    std::vector<PointF> outline = out;
    outline.insert(outline.end(), in.rbegin(), in.rend());
    scanPolygon(outline, WindingRule, cov);
    PointF a = g.at(g.start), b = g.at(g.start + g.extent);
    // Tangents pointing away from the arc at its two ends.
    VecF na = outwardNormal(g, g.start), nb = outwardNormal(g, g.start + g.extent);
    addCap(a, VecF{-na.y, na.x}, capStyle, h, cov);
    addCap(b, VecF{nb.y, -nb.x}, capStyle, h, cov);
    return true;
}

}  // namespace
}  // namespace em8::draw

extern "C" void miPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) {
    using namespace em8::draw;
    recordCall("miPolyArc", {asArg(pDraw), asArg(pGC)});
    if (narcs <= 0 || !parcs) return;
    if (pGC->lineWidth == 0) {
        drawThinArcs(pDraw, pGC, narcs, parcs);
        return;
    }
    ClipBox clip = clipExtents(pDraw, pGC);
    if (clip.empty()) return;
    Origin o = drawOrigin(pDraw, pGC);
    double width = pGC->lineWidth;
    DashPattern dashes(pGC);
    bool dashed = pGC->lineStyle != LineSolid && !dashes.solid();
    Coverage cov(clip);
    for (int i = 0; i < narcs; ++i) {
        ArcGeometry g = arcGeometry(parcs[i], o);
        if (!mayTouch(g, width + 2, clip)) continue;
        if (!dashed && addArcOutline(g, width / 2, pGC->capStyle, cov)) continue;
        // The chords' error is judged at the outer edge of the line.
        ArcGeometry outer = g;
        outer.rx += width / 2, outer.ry += width / 2;
        std::vector<PointF> path =
            arcSamples(g, 0.02 * std::max(g.rx, g.ry) / std::max({outer.rx, outer.ry, 1.0}));
        if (path.empty()) continue;
        // Round joints fill the outer side of every bend exactly; dashes
        // keep bevels, which cannot reach past a dash's square end.
        if (dashed)
            drawWideDashPath(pDraw, pGC, path, dashes, JoinBevel, DashAdvance::realLength);
        else
            addWidePath(path, g.full(), width, pGC->capStyle, JoinRound, cov);
    }
    cov.fill(pDraw, pGC);
}
