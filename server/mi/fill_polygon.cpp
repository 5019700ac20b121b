// Filled polygons.  Every shape is scanned by the general algorithm (the
// shape hint only promises something about the points, and a wrong promise
// must not draw outside the polygon), under the GC's fill rule.
#include "mi/poly_scan.h"
#include "mi/wide_line.h"

extern "C" void miFillPolygon(DrawablePtr pDraw, GCPtr pGC, int shape, int mode, int count,
                              DDXPointPtr pPts) {
    using namespace em8::draw;
    (void)shape;
    recordCall("miFillPolygon", {asArg(pDraw), asArg(pGC)});
    if (count < 3 || !pPts) return;
    Coverage cov(clipExtents(pDraw, pGC));
    if (cov.clip().empty()) return;
    std::vector<PointF> contour = toReal(screenPoints(pDraw, pGC, mode, count, pPts));
    scanPolygon(contour, pGC->fillRule == WindingRule ? WindingRule : EvenOddRule, cov);
    cov.fill(pDraw, pGC);
}
