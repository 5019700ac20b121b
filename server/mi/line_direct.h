// Thin solid-filled lines drawn straight into the 8-bit frame buffer, when
// that is exactly what handing their pixels to the GC's FillSpans would
// do: the GC fills solid on an 8-bit drawable, and its FillSpans slot is
// the renderer's own filler (or a wrapper that says it only forwards to
// it; see direct_spans.h).  Otherwise, and for the general routine that the direct one is
// checked against, the lines go through a Coverage and FillSpans.
#pragma once

#include <cstddef>
#include <optional>

#include "cfb/thin_line_writer.h"
#include "mi/dash_pattern.h"
#include "mi/span_emit.h"

namespace em8::draw {

// The frame buffer, clip and raster ops of one thin-line request.
class DirectLines {
public:
    // Nothing when the request must take the general routine.  dashes:
    // whether the routine replaced is the dashed one (which dashes whatever
    // the line style says, double dashes for LineDoubleDash) or the solid
    // one.
    static std::optional<DirectLines> forGC(DrawablePtr pDraw, GCPtr pGC, bool dashes);
    // The same for points, which the line width does not change.
    static std::optional<DirectLines> forPoints(DrawablePtr pDraw, GCPtr pGC);

    // A thin polyline, request coordinates, as miZeroLine draws it.
    // Returns false (having drawn nothing) when its coordinates are too
    // far off for the direct routine.
    bool polyline(int mode, int npt, const DDXPointRec *ppt) const;
    // Segments, each a line of its own (its dashes starting afresh), with
    // its end point unless CapNotLast.
    void segments(int nseg, const xSegment *segs) const;
    // Points, request coordinates, each drawn as often as listed.
    void points(int mode, int npt, const DDXPointRec *ppt) const;

private:
    DirectLines() = default;
    static std::optional<DirectLines> forPixels(DrawablePtr pDraw, GCPtr pGC, bool dashes);
    // Steps first .. last of the segment a to b (screen coordinates); base
    // is the dash position of its start.
    void segment(PointL a, PointL b, long first, long last, long base) const;
    // Solid segments with the pixel op spelt out, those inside the one clip
    // rectangle walked without clipping.
    template <class Op>
    void solidSegments(int nseg, const xSegment *segs, Op op) const;
    // visit(a, b, last) for each segment that draws a pixel (screen
    // coordinates, its last step); stops when visit returns false.
    template <class Visit>
    void forEachSegment(int nseg, const xSegment *segs, Visit visit) const;

    cfb::Raster raster_;
    RegionPtr clip_ = nullptr;
    // The clip when it is one rectangle, within the raster (else empty):
    // a segment inside it is drawn without clipping.
    long x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    Origin origin_;
    cfb::PixelOp on_, off_;
    bool capNotLast_ = false;
    std::optional<DashPattern> dashes_;  // none: solid
    bool doubleDash_ = false;
};

}  // namespace em8::draw
