// Thin arcs.  The arc is followed at about one pixel a step, every point
// rounded to the nearest pixel, and the chain of pixels drawn as a thin
// polyline; a pixel that only makes a corner between two neighbouring
// pixels is left out, so the curve stays one pixel thin.  Dashed thin arcs
// use the thin dash rule along that chain.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mi/arc_draw.h"
#include "mi/arc_geometry.h"
#include "mi/zero_dash.h"
#include "mi/zero_line.h"

namespace em8::draw {

std::vector<PointF> arcSamples(const ArcGeometry &g, double maxError) {
    std::vector<PointF> out;
    if (!(g.extent > 0)) return out;
    double r = std::max({g.rx, g.ry, 0.5});
    // The sagitta of a chord over angle d is about r d^2 / 8.
    double step = std::min(std::sqrt(8 * maxError / r), 0.5);
    long n = std::max(2L, static_cast<long>(std::ceil(g.extent / step)) + 1);
    out.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) out.push_back(g.at(g.start + g.extent * i / (n - 1)));
    if (g.full()) out.back() = out.front();
    return out;
}

std::vector<PointL> thinArcPath(const xArc &arc, Origin o) {
    std::vector<PointL> chain;
    ArcGeometry g = arcGeometry(arc, o);
    if (!(g.extent > 0)) return chain;
    double r = std::max({g.rx, g.ry, 0.5});
    double step = std::min(0.5 / r, 0.5);
    long n = std::max(2L, static_cast<long>(std::ceil(g.extent / step)) + 1);
    for (long i = 0; i < n; ++i) {
        PointF p = g.at(g.start + g.extent * i / (n - 1));
        PointL q{static_cast<long>(std::floor(p.x + 0.5)),
                 static_cast<long>(std::floor(p.y + 0.5))};
        if (chain.empty() || !(chain.back() == q)) chain.push_back(q);
        // Drop the corner pixel between two pixels that touch diagonally
        // (a chain that turns back on itself keeps its points).
        std::size_t k = chain.size();
        if (k >= 3 && std::labs(chain[k - 1].x - chain[k - 3].x) == 1 &&
            std::labs(chain[k - 1].y - chain[k - 3].y) == 1) {
            chain.erase(chain.end() - 2);
        }
    }
    if (g.full() && chain.size() > 1 && !(chain.front() == chain.back()))
        chain.push_back(chain.front());
    return chain;
}

void drawThinArcs(DrawablePtr pDraw, GCPtr pGC, int narcs, const xArc *parcs) {
    Origin o = drawOrigin(pDraw, pGC);
    ClipBox clip = clipExtents(pDraw, pGC);
    if (clip.empty()) return;
    // Arcs wholly outside the clip are not followed at all.
    auto visible = [&](const xArc &arc) { return mayTouch(arcGeometry(arc, o), 2, clip); };
    if (pGC->lineStyle != LineSolid) {
        for (int i = 0; i < narcs; ++i) {
            if (!visible(parcs[i])) continue;
            std::vector<PointL> path = thinArcPath(parcs[i], o);
            if (path.size() == 1) path.push_back(path[0]);
            drawZeroDashPath(pDraw, pGC, path);
        }
        return;
    }
    Coverage cov(clip);
    for (int i = 0; i < narcs; ++i) {
        if (!visible(parcs[i])) continue;
        std::vector<PointL> path = thinArcPath(parcs[i], o);
        if (path.size() == 1) path.push_back(path[0]);
        zeroPolyline(path, false, cov);
    }
    cov.fill(pDraw, pGC);
}

}  // namespace em8::draw

extern "C" void miZeroPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) {
    using namespace em8::draw;
    recordCall("miZeroPolyArc", {asArg(pDraw), asArg(pGC)});
    if (narcs <= 0 || !parcs) return;
    drawThinArcs(pDraw, pGC, narcs, parcs);
}
