// Rectangle outlines.  A thin solid outline is filled as up to four
// rectangles that do not overlap (so no pixel is drawn twice); any other
// line is drawn as a closed path through the GC's Polylines slot, joined
// at all four corners.
#include <algorithm>
#include <vector>

#include "mi/span_emit.h"

namespace em8::draw {
namespace {

// Adds the rectangle [x, x + w) × [y, y + h) in drawable coordinates,
// trimmed to the clip box (moved into drawable coordinates) so that its
// 16-bit fields cannot wrap.
void addRect(std::vector<xRectangle> &out, long x, long y, long w, long h, const ClipBox &clip,
             Origin o) {
    long x1 = std::max(x, clip.x1 - o.x), y1 = std::max(y, clip.y1 - o.y);
    long x2 = std::min(x + w, clip.x2 - o.x), y2 = std::min(y + h, clip.y2 - o.y);
    if (x1 >= x2 || y1 >= y2) return;
    out.push_back({static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                   static_cast<uint16_t>(x2 - x1), static_cast<uint16_t>(y2 - y1)});
}

}  // namespace
}  // namespace em8::draw

extern "C" void miPolyRectangle(DrawablePtr pDraw, GCPtr pGC, int nrects, xRectangle *pRects) {
    using namespace em8::draw;
    recordCall("miPolyRectangle", {asArg(pDraw), asArg(pGC)});
    if (nrects <= 0 || !pRects) return;
    if (pGC->lineWidth != 0 || pGC->lineStyle != LineSolid) {
        for (int i = 0; i < nrects; ++i) {
            const xRectangle &r = pRects[i];
            // The path goes relative to its first point; a side longer
            // than a 16-bit step is walked in two straight halves.
            std::vector<DDXPointRec> path{{r.x, r.y}};
            auto side = [&path](long dx, long dy) {
                for (int k = 0; k < 2; ++k) {
                    long hx = k == 0 ? dx / 2 : dx - dx / 2, hy = k == 0 ? dy / 2 : dy - dy / 2;
                    if (hx || hy)
                        path.push_back({static_cast<int16_t>(hx), static_cast<int16_t>(hy)});
                }
            };
            side(r.width, 0);
            side(0, r.height);
            side(-long{r.width}, 0);
            side(0, -long{r.height});
            pGC->ops->Polylines(pDraw, pGC, CoordModePrevious, static_cast<int>(path.size()),
                                path.data());
        }
        return;
    }
    ClipBox clip = clipExtents(pDraw, pGC);
    Origin o = drawOrigin(pDraw, pGC);
    std::vector<xRectangle> rects;
    for (int i = 0; i < nrects; ++i) {
        long x = pRects[i].x, y = pRects[i].y, w = pRects[i].width, h = pRects[i].height;
        addRect(rects, x, y, w + 1, 1, clip, o);                 // top edge, corners included
        if (h > 0) addRect(rects, x, y + h, w + 1, 1, clip, o);  // bottom edge
        if (h > 1) {
            addRect(rects, x, y + 1, 1, h - 1, clip, o);                 // left side
            if (w > 0) addRect(rects, x + w, y + 1, 1, h - 1, clip, o);  // right side
        }
    }
    if (!rects.empty())
        pGC->ops->PolyFillRect(pDraw, pGC, static_cast<int>(rects.size()), rects.data());
}
