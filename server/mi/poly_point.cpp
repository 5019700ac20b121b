// Points: one pixel each, in the order given, through the GC's FillSpans,
// or straight into the frame buffer where the thin-line routine may write
// it.
#include "mi/line_direct.h"

extern "C" void miPolyPoint(DrawablePtr pDraw, GCPtr pGC, int mode, int npt, DDXPointPtr pptInit) {
    using namespace em8::draw;
    recordCall("miPolyPoint", {asArg(pDraw), asArg(pGC)});
    if (npt <= 0 || !pptInit) return;
    if (auto direct = DirectLines::forPoints(pDraw, pGC)) {
        direct->points(mode, npt, pptInit);
        return;
    }
    ClipBox clip = clipExtents(pDraw, pGC);
    std::vector<DDXPointRec> points;
    for (PointL p : screenPoints(pDraw, pGC, mode, npt, pptInit))
        if (p.x >= clip.x1 && p.x < clip.x2 && p.y >= clip.y1 && p.y < clip.y2)
            points.push_back({static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)});
    if (points.empty()) return;
    std::vector<int> widths(points.size(), 1);
    pGC->ops->FillSpans(pDraw, pGC, static_cast<int>(points.size()), points.data(), widths.data(),
                        FALSE);
}
