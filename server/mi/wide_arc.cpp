// Wide arcs.  The arc's centre line is followed by chords close enough to
// the curve (well under a tenth of a pixel at the outer edge) and drawn as
// a wide path with bevelled joints, which between such short chords stay
// within the same tolerance of the true outline; the arc's ends get the
// GC's cap style, a full ellipse is closed.  The result differs from the
// exact outline only in pixels whose centres lie within that tolerance of
// it.
#include <algorithm>

#include "mi/arc_draw.h"
#include "mi/arc_geometry.h"
#include "mi/wide_dash.h"
#include "mi/wide_line.h"

extern "C" void miPolyArc(DrawablePtr pDraw, GCPtr pGC, int narcs, xArc *parcs) {
    using namespace em8::mi;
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
        // The chords' error is judged at the outer edge of the line.
        ArcGeometry outer = g;
        outer.rx += width / 2, outer.ry += width / 2;
        std::vector<PointF> path = arcSamples(g, 0.02 * std::max(g.rx, g.ry) /
                                                     std::max({outer.rx, outer.ry, 1.0}));
        if (path.empty()) continue;
        if (dashed)
            drawWideDashPath(pDraw, pGC, path, dashes, JoinBevel);
        else
            addWidePath(path, g.full(), width, pGC->capStyle, JoinBevel, cov);
    }
    cov.fill(pDraw, pGC);
}
