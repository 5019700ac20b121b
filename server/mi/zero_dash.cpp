#include "mi/zero_dash.h"

#include <unordered_set>

#include "mi/dash_pattern.h"
#include "mi/line_direct.h"
#include "mi/zero_line.h"

namespace em8::draw {
namespace {

// The pixels of a dashed thin path, drawn in batches: even dashes first,
// then odd ones.  A pixel crossed again shows the dash drawn later, so
// when an even dash comes to a pixel that a waiting odd dash covers, what
// waits is drawn first.
class DashBatches {
public:
    DashBatches(DrawablePtr pDraw, GCPtr pGC, const ClipBox &clip, bool doubleDash)
        : pDraw_(pDraw), pGC_(pGC), doubleDash_(doubleDash),
          on_(clip, Coverage::Overlaps::drawEach), off_(clip, Coverage::Overlaps::drawEach) {}

    void add(long x, long y, bool even) {
        uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) |
                       static_cast<uint32_t>(x);
        if (even) {
            if (offPixels_.contains(key)) flush();
            on_.addPixel(x, y);
        } else if (doubleDash_) {
            off_.addPixel(x, y);
            offPixels_.insert(key);
        }
    }
    void flush() {
        fillDashCoverages(pDraw_, pGC_, on_, off_);
        on_.clear();
        off_.clear();
        offPixels_.clear();
    }

private:
    DrawablePtr pDraw_;
    GCPtr pGC_;
    bool doubleDash_;
    Coverage on_, off_;
    std::unordered_set<uint64_t> offPixels_;
};

}  // namespace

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
    if (dashes.solid()) {
        Coverage on(clip, Coverage::Overlaps::drawEach);
        zeroPolyline(path, capNotLast, on);
        on.fill(pDraw, pGC);
        return;
    }
    DashBatches batches(pDraw, pGC, clip, pGC->lineStyle == LineDoubleDash);
    bool lastPoint = drawsLastPoint(path, capNotLast);
    long base = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        bool last = i + 2 == path.size();
        zeroSegment(path[i], path[i + 1], last && lastPoint, clip,
                    [&](long x, long y, long step) {
                        batches.add(x, y, dashes.indexAt(base + step) % 2 == 0);
                    });
        base += zeroSegmentSteps(path[i], path[i + 1]);
    }
    batches.flush();
}

}  // namespace em8::draw

extern "C" void miZeroDashLine(DrawablePtr pDraw, GCPtr pGC, int mode, int npt,
                               DDXPointPtr pptInit) {
    using namespace em8::draw;
    recordCall("miZeroDashLine", {asArg(pDraw), asArg(pGC)});
    if (npt < 2 || !pptInit) return;
    if (auto direct = DirectLines::forGC(pDraw, pGC, true))
        if (direct->polyline(mode, npt, pptInit)) return;
    drawZeroDashPath(pDraw, pGC, screenPoints(pDraw, pGC, mode, npt, pptInit));
}
