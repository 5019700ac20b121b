/*
 * Draws thin solid polylines, either through a direct drawer that may take the whole request or by
 * gathering pixels in a clipped coverage that is filled once at the end.
 */
#include "mi/zero_line.h"

#include "mi/line_direct.h"

namespace em8::draw {

void zeroPolyline(const std::vector<PointL> &path, bool capNotLast, Coverage &cov) {
    bool lastPoint = drawsLastPoint(path, capNotLast);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        // For three points, i = 1 gives 1 + 2 == 3, so the joint after segment 0 is left to
        // segment 1.
        bool last = i + 2 == path.size();
        zeroSegment(path[i], path[i + 1], last && lastPoint, cov.clip(),
                    [&cov](long x, long y, long) { cov.addPixel(x, y); });
    }
}

}  // namespace em8::draw

extern "C" void miZeroLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit) {
    using namespace em8::draw;
    recordCall("miZeroLine", {asArg(pDraw), asArg(pGC)});
    if (npt < 2 || !pptInit) return;
    if (auto direct = DirectLines::forGC(pDraw, pGC, false))
        if (direct->polyline(mode, npt, pptInit)) return;
    Coverage cov(clipExtents(pDraw, pGC), Coverage::Overlaps::drawEach);
    if (cov.clip().empty()) return;
    zeroPolyline(screenPoints(pDraw, pGC, mode, npt, pptInit), pGC->capStyle == CapNotLast, cov);
    cov.fill(pDraw, pGC);
}
