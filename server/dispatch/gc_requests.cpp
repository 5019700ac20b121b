// The GC requests: CreateGC, ChangeGC, CopyGC, SetDashes,
// SetClipRectangles and FreeGC.  Values are checked here, each with the
// error the protocol names, before the server's GC is changed.
#include <xcb/xproto.h>

#include <bit>
#include <span>
#include <vector>

#include "dispatch/drawing_context.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// What a GC's pattern and clip pixmaps must match: the screen, and the depth
// of the drawables the GC draws on.
struct GCKind {
    ScreenPtr screen;
    int depth;
};

// A pixmap of the GC's screen with the given depth: BadPixmap, BadMatch.
PixmapPtr patternPixmap(uint32_t id, const GCKind &kind, int depth) {
    PixmapPtr p = lookupPixmap(id);
    if (p->drawable.pScreen != kind.screen || p->drawable.depth != depth) badMatch();
    return p;
}

// Enumerated values: the value occupies the low byte (the rest of the word
// does not matter), and must be one of the choices.
int choice(uint32_t word, int last) {
    const uint32_t v = word & 0xff;
    if (v > static_cast<uint32_t>(last)) badValue(v);
    return static_cast<int>(v);
}

int16_t int16Of(uint32_t word) { return static_cast<int16_t>(word & 0xffff); }

// The value list of CreateGC and ChangeGC, one value per mask bit from the
// least significant, checked against the GC it is for.
// The values start from the defaults in v.
void decodeValues(uint32_t mask, std::span<const uint32_t> list, const GCKind &kind, server::GCValues &v) {
    if (mask & ~GCAllBits) badValue(mask);
    size_t at = 0;
    for (int bit = 0; bit <= GCLastBit; ++bit) {
        if (!(mask & (1u << bit))) continue;
        const uint32_t word = list[at++];
        switch (1u << bit) {
            case GCFunction: v.function = choice(word, GXset); break;
            case GCPlaneMask: v.planemask = word; break;
            case GCForeground: v.foreground = word; break;
            case GCBackground: v.background = word; break;
            case GCLineWidth: v.lineWidth = static_cast<int>(word & 0xffff); break;
            case GCLineStyle: v.lineStyle = choice(word, LineDoubleDash); break;
            case GCCapStyle: v.capStyle = choice(word, CapProjecting); break;
            case GCJoinStyle: v.joinStyle = choice(word, JoinBevel); break;
            case GCFillStyle: v.fillStyle = choice(word, FillOpaqueStippled); break;
            case GCFillRule: v.fillRule = choice(word, WindingRule); break;
            case GCTile: v.tile = patternPixmap(word, kind, kind.depth); break;
            case GCStipple: v.stipple = patternPixmap(word, kind, 1); break;
            case GCTileStipXOrigin: v.tsXOrigin = int16Of(word); break;
            case GCTileStipYOrigin: v.tsYOrigin = int16Of(word); break;
            case GCFont: v.font = lookupFont(word); break;
            case GCSubwindowMode: v.subwindowMode = choice(word, IncludeInferiors); break;
            case GCGraphicsExposures: v.graphicsExposures = choice(word, 1) != 0; break;
            case GCClipXOrigin: v.clipXOrigin = int16Of(word); break;
            case GCClipYOrigin: v.clipYOrigin = int16Of(word); break;
            case GCClipMask: v.clipMask = word == XCB_NONE ? nullptr : patternPixmap(word, kind, 1); break;
            case GCDashOffset: v.dashOffset = static_cast<int>(word & 0xffff); break;
            case GCDashList: {
                const auto d = static_cast<uint8_t>(word);
                if (d == 0) badValue(word);
                v.dashes = {d, d};
                break;
            }
            case GCArcMode: v.arcMode = choice(word, ArcPieSlice); break;
        }
    }
}

// Values decoded for ChangeGC, kept between requests: assigning the
// defaults reuses the storage of their dash list.
server::GCValues &changeValues() {
    static const server::GCValues defaults;
    static server::GCValues values;
    values = defaults;
    return values;
}

GCKind kindOf(GCPtr pGC) { return {pGC->pScreen, pGC->depth}; }

void freeGC(uint32_t, void *value) { server::FreeGC(static_cast<GCPtr>(value)); }

void createGC(Client &c, const Request &r) {
    auto q = r.fixed<xcb_create_gc_request_t>();
    const uint32_t cid = r.order()(q.cid);
    const uint32_t mask = r.order()(q.value_mask);
    const Request::ValueWords list = r.valueWords(sizeof q, mask);
    checkNewID(c, cid, RT_GC);
    DrawablePtr pDraw = lookupDrawable(r.order()(q.drawable));
    server::GCValues values;
    decodeValues(mask, list.span(), {pDraw->pScreen, pDraw->depth}, values);
    uint32_t given = mask;
    if (!(given & GCFont)) {
        values.font = defaultGCFont();
        given |= GCFont;
    }
    GCPtr pGC = server::CreateGCForDepth(pDraw, given, values);
    if (!pGC) badAlloc();
    server::AddResource(cid, RT_GC, pGC);
}

void changeGC(Client &, const Request &r) {
    auto q = r.fixed<xcb_change_gc_request_t>();
    const uint32_t mask = r.order()(q.value_mask);
    const Request::ValueWords list = r.valueWords(sizeof q, mask);
    GCPtr pGC = lookupGC(r.order()(q.gc));
    server::GCValues &values = changeValues();
    decodeValues(mask, list.span(), kindOf(pGC), values);
    if (!server::ChangeGC(pGC, mask, values)) badAlloc();
}

void copyGC(Client &, const Request &r) {
    auto q = r.fixed<xcb_copy_gc_request_t>();
    r.requireSize(sizeof q);
    GCPtr src = lookupGC(r.order()(q.src_gc));
    GCPtr dst = lookupGC(r.order()(q.dst_gc));
    const uint32_t mask = r.order()(q.value_mask);
    if (src->pScreen != dst->pScreen || src->depth != dst->depth) badMatch();
    if (mask & ~GCAllBits) badValue(mask);
    if (!server::CopyGC(src, mask, dst)) badAlloc();
}

void setDashes(Client &, const Request &r) {
    auto q = r.fixed<xcb_set_dashes_request_t>();
    const size_t n = r.order()(q.dashes_len);
    r.requireSize(sizeof q + n);
    GCPtr pGC = lookupGC(r.order()(q.gc));
    if (n == 0) badValue(0);
    server::GCValues values;
    auto dashes = r.bytes(sizeof q, n);
    values.dashes.assign(dashes.begin(), dashes.end());
    for (uint8_t d : values.dashes)
        if (d == 0) badValue(0);
    values.dashOffset = r.order()(q.dash_offset);
    if (!server::ChangeGC(pGC, GCDashOffset | GCDashList, values)) badAlloc();
}

// Whether the rectangles keep the order the client claimed: YSorted, then
// YXSorted, then YXBanded each add a constraint to the one before.
bool ordered(const std::vector<xRectangle> &rects, uint8_t ordering) {
    for (size_t i = 1; i < rects.size(); ++i) {
        const xRectangle &a = rects[i - 1], &b = rects[i];
        if (b.y < a.y) return false;
        if (ordering >= XCB_CLIP_ORDERING_YX_SORTED && b.y == a.y && b.x < a.x) return false;
        // Banded: a rectangle either shares the band of the one before or
        // starts below its bottom.
        if (ordering == XCB_CLIP_ORDERING_YX_BANDED &&
            !(b.y == a.y && b.height == a.height) && b.y < a.y + a.height)
            return false;
    }
    return true;
}

void setClipRectangles(Client &, const Request &r) {
    auto q = r.fixed<xcb_set_clip_rectangles_request_t>();
    r.requireAtLeast(sizeof q);
    if (r.remaining(sizeof q) % sizeof(xRectangle) != 0) badLength();
    GCPtr pGC = lookupGC(r.order()(q.gc));
    const uint8_t ordering = r.data();
    if (ordering > XCB_CLIP_ORDERING_YX_BANDED) badValue(ordering);
    const std::vector<xRectangle> rects = recordList<xRectangle>(r, sizeof q);
    if (ordering != XCB_CLIP_ORDERING_UNSORTED && !ordered(rects, ordering)) badMatch();
    server::SetClipRects(pGC, static_cast<int16_t>(r.order()(q.clip_x_origin)),
                         static_cast<int16_t>(r.order()(q.clip_y_origin)), rects);
}

void freeGCRequest(Client &, const Request &r) {
    r.requireSize(8);
    const uint32_t id = r.card32(4);
    lookupGC(id);
    freeResource(id);
}

constexpr RequestEntry kRequests[] = {
    {XCB_CREATE_GC, "CreateGC", createGC},
    {XCB_CHANGE_GC, "ChangeGC", changeGC},
    {XCB_COPY_GC, "CopyGC", copyGC},
    {XCB_SET_DASHES, "SetDashes", setDashes},
    {XCB_SET_CLIP_RECTANGLES, "SetClipRectangles", setClipRectangles},
    {XCB_FREE_GC, "FreeGC", freeGCRequest},
};

}  // namespace

std::span<const RequestEntry> gcRequests() {
    // A GC id freed by FreeGC or with its client frees the GC.
    setResourceFreer(RT_GC, freeGC);
    return kRequests;
}

}  // namespace em8::dispatch
