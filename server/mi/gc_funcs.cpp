// The machine-independent GC functions: component copies and the client
// clip.  The client clip is kept as a region in drawable coordinates
// relative to the clip origin (clientClipType CT_REGION), or none.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cfb/journal_calls.h"
#include "cfb/raster.h"
#include "mi/gc_internal.h"
#include "regions/regions.h"

namespace em8::mi {
namespace {

// Pointer and type change together: a null region is recorded as CT_NONE. The GC takes over the
// region without copying it, and the previous pointer is overwritten without being freed, so
// destroyClientClip has to run first.
void setClientClip(GCPtr pGC, RegionPtr region) {
    pGC->clientClip = region;
    pGC->clientClipType = region ? CT_REGION : CT_NONE;
}

// The 1 bits of a depth-1 pixmap as a region in pixmap coordinates.
RegionPtr regionFromBitmap(PixmapPtr pBitmap) {
    const cfb::Raster r = cfb::rasterOf(pBitmap);
    std::vector<BoxRec> boxes;
    if (r.bits && r.bitsPerPixel == 1) {
        // Each run of 1 bits becomes a box one row high with exclusive right and bottom edges:
        // 0110 in row 2 gives start 1, x 3 and the box (1,2)-(3,3). The boxes come out ordered by
        // y, then x.
        for (int y = 0; y < r.height; ++y) {
            int x = 0;
            while (x < r.width) {
                while (x < r.width && !cfb::bitAt(r, x, y)) ++x;
                const int start = x;
                while (x < r.width && cfb::bitAt(r, x, y)) ++x;
                if (x > start)
                    boxes.push_back(BoxRec{int16_t(start), int16_t(y), int16_t(x), int16_t(y + 1)});
            }
        }
    }
    RegionPtr region = regions::create(nullptr);
    if (region && !boxes.empty()) {
        // The region was already initialised by create, so that state is released before it is
        // built again from the boxes. On failure initEmpty leaves a valid empty region, which
        // clips everything away rather than nothing.
        regions::uninit(region);
        if (!regions::initFromBoxes(region, boxes)) {
            regions::initEmpty(region);
        }
    }
    return region;
}

void takePixmapRef(PixmapPtr p) {
    if (p) ++p->refcnt;
}
void dropPixmapRef(ScreenPtr pScreen, PixmapPtr p) {
    if (p) pScreen->DestroyPixmap(p);
}

}  // namespace

void destroyClientClip(GCPtr pGC) {
    if (pGC->clientClipType != CT_NONE && pGC->clientClip)
        regions::destroy(static_cast<RegionPtr>(pGC->clientClip));
    // With the fields cleared, a second call, such as miDestroyClip followed by miDestroyGC, finds
    // CT_NONE and does not free the region again.
    setClientClip(pGC, nullptr);
}

}  // namespace em8::mi

using namespace em8;

extern "C" {

void miChangeGC(GCPtr, uint32_t) {
    // Nothing to keep beyond the GC's own change bookkeeping.
}

void miDestroyGC(GCPtr pGC) { mi::destroyClientClip(pGC); }

void miDestroyClip(GCPtr pGC) { mi::destroyClientClip(pGC); }

void miChangeClip(GCPtr pGC, int type, void *pvalue, int nrects) {
    // The old clip goes first whatever the new type, so an unknown type also ends with no clip. A
    // CT_REGION argument must therefore not be the region this GC already holds.
    mi::destroyClientClip(pGC);
    switch (type) {
    case CT_NONE:
        break;
    case CT_REGION:
        mi::setClientClip(pGC, static_cast<RegionPtr>(pvalue));
        break;
    case CT_PIXMAP: {
        auto *pBitmap = static_cast<PixmapPtr>(pvalue);
        if (!pBitmap) break;
        mi::setClientClip(pGC, mi::regionFromBitmap(pBitmap));
        mi::dropPixmapRef(pGC->pScreen, pBitmap);  // the reference was handed to us
        break;
    }
    case CT_UNSORTED:
    case CT_YSORTED:
    case CT_YXSORTED:
    case CT_YXBANDED: {
        auto *rects = static_cast<xRectangle *>(pvalue);
        // A null list or a count of zero or less still goes to fromRectangles, as an empty range,
        // because a clip of no rectangles is not the same as CT_NONE. The ordering that the type
        // promises is not passed on.
        const std::size_t n = rects && nrects > 0 ? std::size_t(nrects) : 0;
        mi::setClientClip(pGC, regions::fromRectangles({rects, n}));
        std::free(pvalue);  // handed to us; Xalloc storage is malloc storage
        break;
    }
    default:
        break;
    }
    pGC->stateChanges |= GCClipMask;
}

void miCopyClip(GCPtr pgcDst, GCPtr pgcSrc) {
    // The copy is made before the destination's clip is destroyed, so the source region can still
    // be read when both arguments are the same GC.
    RegionPtr copy = nullptr;
    if (pgcSrc->clientClipType != CT_NONE && pgcSrc->clientClip) {
        copy = regions::create(nullptr);
        if (copy) regions::copy(copy, static_cast<RegionPtr>(pgcSrc->clientClip));
    }
    mi::destroyClientClip(pgcDst);
    mi::setClientClip(pgcDst, copy);
    pgcDst->stateChanges |= GCClipMask;
}

void miCopyGC(GCPtr pGCSrc, uint32_t changes, GCPtr pGCDst) {
    GCPtr s = pGCSrc, d = pGCDst;
    if (changes & GCFunction) d->alu = s->alu;
    if (changes & GCPlaneMask) d->planemask = s->planemask;
    if (changes & GCForeground) d->fgPixel = s->fgPixel;
    if (changes & GCBackground) d->bgPixel = s->bgPixel;
    if (changes & GCLineWidth) d->lineWidth = s->lineWidth;
    if (changes & GCLineStyle) d->lineStyle = s->lineStyle;
    if (changes & GCCapStyle) d->capStyle = s->capStyle;
    if (changes & GCJoinStyle) d->joinStyle = s->joinStyle;
    if (changes & GCFillStyle) d->fillStyle = s->fillStyle;
    if (changes & GCFillRule) d->fillRule = s->fillRule;
    if (changes & GCTile) {
        if (d->tile != s->tile || d->tileIsPixel != s->tileIsPixel) {
            // A pixel tile holds no pixmap reference, so there is then nothing old to drop. The
            // new reference is taken first and the old one dropped only after d->tile has changed,
            // so the GC is not left pointing at a pixmap that DestroyPixmap may free.
            PixmapPtr old = d->tileIsPixel ? nullptr : d->tile;
            if (!s->tileIsPixel) mi::takePixmapRef(s->tile);
            d->tile = s->tileIsPixel ? nullptr : s->tile;
            d->tileIsPixel = s->tileIsPixel;
            mi::dropPixmapRef(d->pScreen, old);
        }
        d->tilePixel = s->tilePixel;
    }
    if (changes & GCStipple) {
        if (d->stipple != s->stipple) {
            PixmapPtr old = d->stipple;
            mi::takePixmapRef(s->stipple);
            d->stipple = s->stipple;
            mi::dropPixmapRef(d->pScreen, old);
        }
    }
    if (changes & GCTileStipXOrigin) d->patOrg.x = s->patOrg.x;
    if (changes & GCTileStipYOrigin) d->patOrg.y = s->patOrg.y;
    if (changes & GCFont) d->font = s->font;
    if (changes & GCSubwindowMode) d->subWindowMode = s->subWindowMode;
    if (changes & GCGraphicsExposures) d->graphicsExposures = s->graphicsExposures;
    if (changes & GCClipXOrigin) d->clipOrg.x = s->clipOrg.x;
    if (changes & GCClipYOrigin) d->clipOrg.y = s->clipOrg.y;
    // Here the destination comes first, the reverse of this function's own order.
    if (changes & GCClipMask) miCopyClip(d, s);
    if (changes & GCDashOffset) d->dashOffset = s->dashOffset;
    if (changes & GCDashList) {
        // Each GC owns its dash list (malloc'd storage, as the GC record's).
        const std::size_t n = s->numInDashList;
        auto *dash = n ? static_cast<uint8_t *>(std::malloc(n)) : nullptr;
        // If malloc fails, the old list and its length stay in place together. An empty source
        // list frees the old one and stores null with length 0.
        if (!n || dash) {
            if (n) std::memcpy(dash, s->dash, n);
            std::free(d->dash);
            d->dash = dash;
            d->numInDashList = uint16_t(n);
        }
    }
    if (changes & GCArcMode) d->arcMode = s->arcMode;
    d->stateChanges |= changes;
}

}  // extern "C"
