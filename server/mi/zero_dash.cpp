#include "mi/zero_dash.h"

#include "mi/dash_pattern.h"
#include "mi/zero_line.h"

namespace em8::draw {

void fillDashCoverages(DrawablePtr pDraw, GCPtr pGC, const Coverage &on, const Coverage &off) {
    on.fill(pDraw, pGC);
    if (off.empty()) return;
    // Tiles and opaque stipples fill odd dashes just as even ones; solid
    // and stippled fills use the background pixel for them.
    if (pGC->fillStyle == FillTiled || pGC->fillStyle == FillOpaqueStippled) {
        off.fill(pDraw, pGC);
        return;
    }
    GCOverride bg(pGC, pDraw);
    bg.foreground(pGC->bgPixel);
    bg.apply();
    off.fill(pDraw, pGC);
}

void drawZeroDashPath(DrawablePtr pDraw, GCPtr pGC, const std::vector<PointL> &path) {
    ClipBox clip = clipExtents(pDraw, pGC);
    if (clip.empty() || path.size() < 2) return;
    bool capNotLast = pGC->capStyle == CapNotLast;
    DashPattern dashes(pGC);
    Coverage on(clip), off(clip);
    if (dashes.solid()) {
        zeroPolyline(path, capNotLast, on);
        on.fill(pDraw, pGC);
        return;
    }
    bool doubleDash = pGC->lineStyle == LineDoubleDash;
    long base = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        bool last = i + 2 == path.size();
        zeroSegment(path[i], path[i + 1], last && !capNotLast, clip,
                    [&](long x, long y, long step) {
                        if (dashes.indexAt(base + step) % 2 == 0)
                            on.addPixel(x, y);
                        else if (doubleDash)
                            off.addPixel(x, y);
                    });
        base += zeroSegmentSteps(path[i], path[i + 1]);
    }
    fillDashCoverages(pDraw, pGC, on, off);
}

}  // namespace em8::draw

extern "C" void miZeroDashLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt,
                               DDXPointPtr pptInit) {
    using namespace em8::draw;
    recordCall("miZeroDashLine", {asArg(pDraw), asArg(pGC)});
    if (npt < 2 || !pptInit) return;
    drawZeroDashPath(pDraw, pGC, screenPoints(pDraw, pGC, mode, npt, pptInit));
}
