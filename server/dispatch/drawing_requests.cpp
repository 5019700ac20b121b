// The drawing requests: ClearArea, CopyArea and CopyPlane with their
// exposure events, and the point, line, arc, polygon and fill requests,
// each drawn through the GC's operations after the GC is validated.
#include <xcb/xproto.h>

#include <algorithm>
#include <limits>
#include <bit>
#include <climits>
#include <vector>

#include "dispatch/damage.h"
#include "dispatch/drawing_context.h"
#include "dispatch/events.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// A region the server made, freed when done.
struct OwnedRegion {
    RegionPtr region;
    ~OwnedRegion() {
        if (region) miRegionDestroy(region);
    }
};

int16_t clamp16(long v) { return static_cast<int16_t>(std::clamp(v, -32768L, 32767L)); }

// The rectangle of a window that ClearArea names, in window coordinates: a
// width or height of 0 reaches the window's edge.  Empty when nothing is left.
BoxRec clearedBox(WindowPtr pWin, int x, int y, int width, int height) {
    const long w = width ? width : long{pWin->drawable.width} - x;
    const long h = height ? height : long{pWin->drawable.height} - y;
    if (w <= 0 || h <= 0) return {0, 0, 0, 0};
    return {clamp16(x), clamp16(y), clamp16(long{x} + w), clamp16(long{y} + h)};
}

void clearArea(Client &, const Request &r) {
    auto q = r.fixed<xcb_clear_area_request_t>();
    r.requireSize(sizeof q);
    WindowPtr pWin = lookupWindow(r.order()(q.window));
    if (pWin->drawable.type == UNDRAWABLE_WINDOW) badMatch();
    if (q.exposures > 1) badValue(q.exposures);
    const int x = static_cast<int16_t>(r.order()(q.x)), y = static_cast<int16_t>(r.order()(q.y));
    const int width = r.order()(q.width), height = r.order()(q.height);
    server::ClearArea(pWin, x, y, width, height);
    if (!q.exposures) return;
    BoxRec box = clearedBox(pWin, x, y, width, height);
    if (box.x1 >= box.x2 || box.y1 >= box.y2) return;
    // Screen coordinates, inside what is visible of the window.
    RegionRec exposed;
    miRegionInit(&exposed, &box, 1);
    miTranslateRegion(&exposed, pWin->drawable.x, pWin->drawable.y);
    miIntersect(&exposed, &exposed, &pWin->clipList);
    if (miRegionNotEmpty(&exposed)) sendExposures(pWin, exposed);
    miRegionUninit(&exposed);
}

// After a copy: the destination parts whose source could not be read
// (destination drawable coordinates) get a window's background, then one
// GraphicsExpose each for the client, or a NoExpose when there are none.
void reportCopyExposures(Client &c, const Drawing &d, RegionPtr missing, uint8_t majorOpcode) {
    OwnedRegion owned{missing};
    const bool any = missing && miRegionNotEmpty(missing);
    if (any && d.drawable->type == DRAWABLE_WINDOW) {
        auto *pWin = reinterpret_cast<WindowPtr>(d.drawable);
        const BoxRec *boxes = REGION_RECTS(missing);
        for (int i = 0, n = REGION_NUM_RECTS(missing); i < n; ++i)
            server::ClearArea(pWin, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1,
                              boxes[i].y2 - boxes[i].y1);
    }
    if (!d.gc->graphicsExposures) return;
    const uint32_t id = d.drawable->id;
    if (!any) {
        deliverToClient(c, [&](const ByteOrder &o) {
            xcb_no_exposure_event_t e{};
            e.response_type = XCB_NO_EXPOSURE;
            e.drawable = o(id);
            e.major_opcode = majorOpcode;
            return eventBytes(e);
        });
        return;
    }
    const BoxRec *boxes = REGION_RECTS(missing);
    const int n = REGION_NUM_RECTS(missing);
    for (int i = 0; i < n; ++i) {
        const BoxRec &b = boxes[i];
        deliverToClient(c, [&](const ByteOrder &o) {
            xcb_graphics_exposure_event_t e{};
            e.response_type = XCB_GRAPHICS_EXPOSURE;
            e.drawable = o(id);
            e.x = o(static_cast<uint16_t>(b.x1));
            e.y = o(static_cast<uint16_t>(b.y1));
            e.width = o(static_cast<uint16_t>(b.x2 - b.x1));
            e.height = o(static_cast<uint16_t>(b.y2 - b.y1));
            e.count = o(static_cast<uint16_t>(n - 1 - i));
            e.major_opcode = majorOpcode;
            return eventBytes(e);
        });
    }
}

// The destination rectangle of a copy.
DrawnBox copiedBox(int x, int y, int width, int height) { return {x, y, long{x} + width, long{y} + height}; }

void copyArea(Client &c, const Request &r) {
    auto q = r.fixed<xcb_copy_area_request_t>();
    r.requireSize(sizeof q);
    const Drawing d = beginDrawing(r.order()(q.dst_drawable), r.order()(q.gc));
    DrawablePtr src = lookupDrawnDrawable(r.order()(q.src_drawable));
    if (src->pScreen != d.drawable->pScreen || src->depth != d.drawable->depth) badMatch();
    const int dstX = static_cast<int16_t>(r.order()(q.dst_x)), dstY = static_cast<int16_t>(r.order()(q.dst_y));
    RegionPtr missing = d.gc->ops->CopyArea(src, d.drawable, d.gc, static_cast<int16_t>(r.order()(q.src_x)),
                                            static_cast<int16_t>(r.order()(q.src_y)), r.order()(q.width),
                                            r.order()(q.height), dstX, dstY);
    recordDrawn(d, copiedBox(dstX, dstY, r.order()(q.width), r.order()(q.height)));
    reportCopyExposures(c, d, missing, XCB_COPY_AREA);
}

void copyPlane(Client &c, const Request &r) {
    auto q = r.fixed<xcb_copy_plane_request_t>();
    r.requireSize(sizeof q);
    const Drawing d = beginDrawing(r.order()(q.dst_drawable), r.order()(q.gc));
    DrawablePtr src = lookupDrawnDrawable(r.order()(q.src_drawable));
    if (src->pScreen != d.drawable->pScreen) badMatch();
    const uint32_t plane = r.order()(q.bit_plane);
    if (std::popcount(plane) != 1 || (src->depth < 32 && plane >= (1u << src->depth))) badValue(plane);
    const int dstX = static_cast<int16_t>(r.order()(q.dst_x)), dstY = static_cast<int16_t>(r.order()(q.dst_y));
    RegionPtr missing = d.gc->ops->CopyPlane(src, d.drawable, d.gc, static_cast<int16_t>(r.order()(q.src_x)),
                                             static_cast<int16_t>(r.order()(q.src_y)), r.order()(q.width),
                                             r.order()(q.height), dstX, dstY, plane);
    recordDrawn(d, copiedBox(dstX, dstY, r.order()(q.width), r.order()(q.height)));
    reportCopyExposures(c, d, missing, XCB_COPY_PLANE);
}

// The drawable and GC of the requests that start with them (bytes 4-11).
Drawing targetOf(const Request &r) { return beginDrawing(r.card32(4), r.card32(8)); }

int coordinateMode(uint8_t mode) {
    if (mode > XCB_COORD_MODE_PREVIOUS) badValue(mode);
    return mode;
}

constexpr size_t kListAt = 12;  // the list after drawable and GC

// ---- what a request may draw: its bounding box ---------------------------

// How far outside its path a line of the GC may draw.  Thin lines stay
// within a pixel; projecting caps and joins reach w/2·√2, round ones w/2,
// and a miter join at the protocol's smallest angle (11°) w/2 / sin(5.5°),
// about 5.3 w.
long lineReach(GCPtr gc, bool joins) {
    const long w = gc->lineWidth;
    if (w == 0) return 1;
    return (joins && gc->joinStyle == JoinMiter ? 6 * w : w) + 1;
}

// Points (PolyPoint, PolyLine, FillPoly), made absolute for the previous
// coordinate mode; each point covers its pixel.
// The box of pixels (x, y), as the loop over a long list keeps it: its
// corners in registers, the box made once at the end.
class PixelBounds {
public:
    void add(long x1, long y1, long x2, long y2) {
        x1_ = std::min(x1_, x1), y1_ = std::min(y1_, y1), x2_ = std::max(x2_, x2), y2_ = std::max(y2_, y2);
    }
    DrawnBox box() const { return x1_ > x2_ ? kNothingDrawn : DrawnBox{x1_, y1_, x2_ + 1, y2_ + 1}; }

private:
    long x1_ = LONG_MAX, y1_ = LONG_MAX, x2_ = LONG_MIN, y2_ = LONG_MIN;
};

DrawnBox pointsBox(std::span<const DDXPointRec> points, int mode) {
    PixelBounds bounds;
    long x = 0, y = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const bool relative = mode == CoordModePrevious && i > 0;
        x = relative ? x + points[i].x : points[i].x;
        y = relative ? y + points[i].y : points[i].y;
        bounds.add(x, y, x, y);
    }
    return bounds.box();
}

DrawnBox recordsBox(std::span<const xSegment> segments) {
    PixelBounds bounds;
    for (const xSegment &s : segments)
        bounds.add(std::min(s.x1, s.x2), std::min(s.y1, s.y2), std::max(s.x1, s.x2), std::max(s.y1, s.y2));
    return bounds.box();
}

// Rectangles and arcs: their x, y, width and height; an outline reaches one
// pixel past the width and height.
template <class Record>
DrawnBox recordsBox(std::span<const Record> records, long outline) {
    long x1 = std::numeric_limits<long>::max(), y1 = x1, x2 = std::numeric_limits<long>::min(), y2 = x2;
    for (const Record &r : records) {
        const long w = long{r.width} + outline, h = long{r.height} + outline;
        if (w == 0 || h == 0) continue;  // draws nothing
        x1 = std::min(x1, long{r.x}), y1 = std::min(y1, long{r.y});
        x2 = std::max(x2, r.x + w), y2 = std::max(y2, r.y + h);
    }
    return x1 < x2 ? DrawnBox{x1, y1, x2, y2} : kNothingDrawn;
}

// Each list request's box, beside the GC operation it calls.
DrawnBox drawnBy(void (*GCOps::*op)(DrawablePtr, GCPtr, int, int, DDXPointPtr), GCPtr gc,
                 std::span<const DDXPointRec> points, int mode) {
    DrawnBox box = pointsBox(points, mode);
    if (op == &GCOps::Polylines) box.grow(lineReach(gc, true));
    return box;
}
DrawnBox drawnBy(void (*GCOps::*)(DrawablePtr, GCPtr, int, xSegment *), GCPtr gc, std::span<const xSegment> s) {
    DrawnBox box = recordsBox(s);
    box.grow(lineReach(gc, false));
    return box;
}
DrawnBox drawnBy(void (*GCOps::*op)(DrawablePtr, GCPtr, int, xRectangle *), GCPtr gc,
                 std::span<const xRectangle> rects) {
    if (op == &GCOps::PolyFillRect) return recordsBox(rects, 0);
    DrawnBox box = recordsBox(rects, 1);
    box.grow(lineReach(gc, false));  // square corners: no miter reaches further than a cap
    return box;
}
DrawnBox drawnBy(void (*GCOps::*op)(DrawablePtr, GCPtr, int, xArc *), GCPtr gc, std::span<const xArc> arcs) {
    DrawnBox box = recordsBox(arcs, 1);
    box.grow(op == &GCOps::PolyFillArc ? 1 : lineReach(gc, true));
    return box;
}

// ---- the list requests ----------------------------------------------------

// The requests whose list is points with a coordinate mode (PolyPoint,
// PolyLine), drawn through one GC operation.
template <void (*GCOps::*Op)(DrawablePtr, GCPtr, int, int, DDXPointPtr)>
void drawPath(Client &, const Request &r) {
    r.requireAtLeast(kListAt);
    const int mode = coordinateMode(r.data());
    auto points = recordScratch<DDXPointRec>(r, kListAt);
    const Drawing d = targetOf(r);
    if (points.empty()) return;
    const DrawnBox box = drawnBy(Op, d.gc, points, mode);  // before the operation rewrites the points
    (d.gc->ops->*Op)(d.drawable, d.gc, mode, static_cast<int>(points.size()), points.data());
    recordDrawn(d, box);
}

// The requests whose list is segments, rectangles or arcs.
template <class Record, void (*GCOps::*Op)(DrawablePtr, GCPtr, int, Record *)>
void drawRecords(Client &, const Request &r) {
    r.requireAtLeast(kListAt);
    auto records = recordScratch<Record>(r, kListAt);
    const Drawing d = targetOf(r);
    if (records.empty()) return;
    const DrawnBox box = drawnBy(Op, d.gc, records);
    (d.gc->ops->*Op)(d.drawable, d.gc, static_cast<int>(records.size()), records.data());
    recordDrawn(d, box);
}

void fillPoly(Client &, const Request &r) {
    auto q = r.fixed<xcb_fill_poly_request_t>();
    auto points = recordScratch<DDXPointRec>(r, sizeof q);
    if (q.shape > XCB_POLY_SHAPE_CONVEX) badValue(q.shape);
    const int mode = coordinateMode(q.coordinate_mode);
    const Drawing d = targetOf(r);
    if (points.empty()) return;
    const DrawnBox box = pointsBox(points, mode);
    d.gc->ops->FillPolygon(d.drawable, d.gc, q.shape, mode, static_cast<int>(points.size()), points.data());
    recordDrawn(d, box);
}

constexpr RequestEntry kRequests[] = {
    {XCB_CLEAR_AREA, "ClearArea", clearArea},
    {XCB_COPY_AREA, "CopyArea", copyArea},
    {XCB_COPY_PLANE, "CopyPlane", copyPlane},
    {XCB_POLY_POINT, "PolyPoint", drawPath<&GCOps::PolyPoint>},
    {XCB_POLY_LINE, "PolyLine", drawPath<&GCOps::Polylines>},
    {XCB_POLY_SEGMENT, "PolySegment", drawRecords<xSegment, &GCOps::PolySegment>},
    {XCB_POLY_RECTANGLE, "PolyRectangle", drawRecords<xRectangle, &GCOps::PolyRectangle>},
    {XCB_POLY_ARC, "PolyArc", drawRecords<xArc, &GCOps::PolyArc>},
    {XCB_FILL_POLY, "FillPoly", fillPoly},
    {XCB_POLY_FILL_RECTANGLE, "PolyFillRectangle", drawRecords<xRectangle, &GCOps::PolyFillRect>},
    {XCB_POLY_FILL_ARC, "PolyFillArc", drawRecords<xArc, &GCOps::PolyFillArc>},
};

}  // namespace

std::span<const RequestEntry> drawingRequests() { return kRequests; }

}  // namespace em8::dispatch
