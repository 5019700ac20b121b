// GC lifecycle as the dispatch layer drives it: creation with protocol
// defaults and the screen's private areas, component changes, client clip
// rectangles, validation before use, and freeing.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gc_store.h"
#include "privates.h"
#include "regions/regions.h"
#include "server.h"

namespace em8::server {

namespace {

// Every part of a GC's block starts at a multiple of this, so an area keeps 16-byte alignment
// whenever the block itself has it.
constexpr std::size_t kAlign = 16;

// Rounds up to the next multiple of kAlign: 0 stays 0, 1 and 16 give 16, 17 gives 32.
std::size_t roundUp(std::size_t n) {
    return (n + kAlign - 1) / kAlign * kAlign;
}

// CreateGC adds to this set and releaseRecord removes from it. FreeGC looks a pointer up here
// before it reads through it.
std::unordered_set<GCPtr> &liveGCs() {
    static std::unordered_set<GCPtr> live;
    return live;
}

// Slots every devPrivates array has at least, so that an index handed out
// after a GC was made reads as null in it rather than past its end.
constexpr std::size_t kMinPrivateSlots = 16;

// One zeroed block: the record, the devPrivates array (a slot for every
// index of this generation) and the areas reserved on the screen.
GCPtr allocateGC(ScreenPtr pScreen) {
    const auto count = std::max(static_cast<std::size_t>(gcPrivateIndexCount()), kMinPrivateSlots);
    std::span<const unsigned> sizes = gcPrivateSizes(pScreen);
    // The slot count is tested by division, before the product that could overflow is formed.
    const std::size_t limit = std::numeric_limits<std::size_t>::max() / 2;
    std::size_t total = roundUp(sizeof(GC));
    if (count > limit / sizeof(void *)) return nullptr;
    total += roundUp(count * sizeof(void *));
    for (unsigned size : sizes) {
        if (size > limit - total) return nullptr;
        total += roundUp(size);
    }
    // The zeroes matter: slots without an area read as null, and dash, tile and stipple start
    // null, so the first change of each has nothing old to release.
    auto *block = static_cast<unsigned char *>(std::calloc(1, total));
    if (!block) return nullptr;
    auto *pGC = reinterpret_cast<GCPtr>(block);
    std::size_t offset = roundUp(sizeof(GC));
    pGC->devPrivates = reinterpret_cast<void **>(block + offset);
    offset += roundUp(count * sizeof(void *));
    // This walk must take the same rounded steps as the sum above, or an area would run past the
    // block. A size of zero leaves its slot null.
    for (std::size_t i = 0; i < sizes.size() && i < count; ++i) {
        if (sizes[i] == 0) continue;
        pGC->devPrivates[i] = block + offset;
        offset += roundUp(sizes[i]);
    }
    return pGC;
}

void dropPixmap(PixmapPtr pPixmap) {
    if (pPixmap) DestroyPixmap(pPixmap);
}

bool inRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// Looks only at the fields whose bits are in mask and changes nothing. Tiles and stipples are
// compared with the GC's own depth and screen, so CreateGC has to set those two before it calls
// ChangeGC.
bool valuesOk(const GC &gc, uint32_t mask, const GCValues &v) {
    constexpr int s16min = std::numeric_limits<int16_t>::min();
    constexpr int s16max = std::numeric_limits<int16_t>::max();
    if ((mask & GCFunction) && !inRange(v.function, GXclear, GXset)) return false;
    if ((mask & GCLineWidth) && !inRange(v.lineWidth, 0, 0xffff)) return false;
    if ((mask & GCLineStyle) && !inRange(v.lineStyle, LineSolid, LineDoubleDash)) return false;
    if ((mask & GCCapStyle) && !inRange(v.capStyle, CapNotLast, CapProjecting)) return false;
    if ((mask & GCJoinStyle) && !inRange(v.joinStyle, JoinMiter, JoinBevel)) return false;
    if ((mask & GCFillStyle) && !inRange(v.fillStyle, FillSolid, FillOpaqueStippled)) return false;
    if ((mask & GCFillRule) && !inRange(v.fillRule, EvenOddRule, WindingRule)) return false;
    // A null tile passes and puts the GC back on a plain tile pixel, whereas a null stipple is
    // refused below because ChangeGC dereferences it.
    if ((mask & GCTile) && v.tile &&
        (v.tile->drawable.depth != gc.depth || v.tile->drawable.pScreen != gc.pScreen))
        return false;
    if ((mask & GCStipple) &&
        (!v.stipple || v.stipple->drawable.depth != 1 || v.stipple->drawable.pScreen != gc.pScreen))
        return false;
    if ((mask & GCTileStipXOrigin) && !inRange(v.tsXOrigin, s16min, s16max)) return false;
    if ((mask & GCTileStipYOrigin) && !inRange(v.tsYOrigin, s16min, s16max)) return false;
    if ((mask & GCFont) && !v.font) return false;
    if ((mask & GCSubwindowMode) && !inRange(v.subwindowMode, ClipByChildren, IncludeInferiors))
        return false;
    if ((mask & GCClipXOrigin) && !inRange(v.clipXOrigin, s16min, s16max)) return false;
    if ((mask & GCClipYOrigin) && !inRange(v.clipYOrigin, s16min, s16max)) return false;
    if ((mask & GCClipMask) && v.clipMask && v.clipMask->drawable.depth != 1) return false;
    if ((mask & GCDashOffset) && !inRange(v.dashOffset, 0, 0xffff)) return false;
    // The upper bound keeps the length within the 16-bit numInDashList, and refusing an empty list
    // means setDashes is never asked for zero bytes.
    if (mask & GCDashList) {
        if (v.dashes.empty() || v.dashes.size() > 0xffff) return false;
        for (uint8_t d : v.dashes)
            if (d == 0) return false;
    }
    if ((mask & GCArcMode) && !inRange(v.arcMode, ArcChord, ArcPieSlice)) return false;
    return true;
}

// The set pixels of a depth-1 pixmap as a region in its own coordinates:
// one box per run of set bits on a row, merged by the region code.
RegionPtr regionFromBitmap(const PixmapRec *pBitmap) {
    std::vector<BoxRec> boxes;
    const auto *bits = static_cast<const uint8_t *>(pBitmap->devPrivate);
    const int w = pBitmap->drawable.width, h = pBitmap->drawable.height;
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = bits + static_cast<std::ptrdiff_t>(y) * pBitmap->devKind;
        // The lowest bit of a byte is its leftmost pixel: x = 10 reads bit 2 of byte 1.
        auto set = [row](int x) { return (row[x >> 3] >> (x & 7)) & 1; };
        int x = 0;
        // Each pass skips clear pixels, then takes a run of set ones. A row of 0 1 1 0 1 gives the
        // spans 1 to 3 and 4 to 5, the end being exclusive.
        while (x < w) {
            while (x < w && !set(x)) ++x;
            const int start = x;
            while (x < w && set(x)) ++x;
            // x equals start when the row ended in clear pixels, which leaves no run to record.
            if (x > start)
                boxes.push_back(BoxRec{static_cast<int16_t>(start), static_cast<int16_t>(y),
                                       static_cast<int16_t>(x), static_cast<int16_t>(y + 1)});
        }
    }
    auto *reg = static_cast<RegionPtr>(std::malloc(sizeof(RegionRec)));
    if (!reg) return nullptr;
    if (!regions::initFromBoxes(reg, boxes)) {
        regions::destroy(reg);
        return nullptr;
    }
    return reg;
}

// The caller gives up a CT_REGION value here and must not use or free it afterwards. CT_NONE comes
// with a null value.
void changeClip(GCPtr pGC, int type, void *value) {
    if (pGC->funcs && pGC->funcs->ChangeClip) {
        pGC->funcs->ChangeClip(pGC, type, value, 0);
    } else if (type == CT_REGION) {
        regions::destroy(static_cast<RegionPtr>(value));  // nobody to hand it to
    }
}

// Allocates before freeing the old list, so a failure leaves the GC's dashes as they were.
bool setDashes(GCPtr pGC, const std::vector<uint8_t> &dashes) {
    auto *copy = static_cast<uint8_t *>(std::malloc(dashes.size()));
    if (!copy) return false;
    std::memcpy(copy, dashes.data(), dashes.size());
    std::free(pGC->dash);
    pGC->dash = copy;
    pGC->numInDashList = static_cast<uint16_t>(dashes.size());
    return true;
}

// The devPrivates array and the private areas lie in the same block and go with it. References to
// pixmaps and the font are not dropped here; FreeGC does that first.
void releaseRecord(GCPtr pGC) {
    std::free(pGC->dash);
    liveGCs().erase(pGC);
    std::free(pGC);
}

}  // namespace

GCPtr CreateGC(DrawablePtr pDraw, uint32_t mask, const GCValues &values) {
    if (!pDraw || !pDraw->pScreen) return nullptr;
    ScreenPtr pScreen = pDraw->pScreen;
    GCPtr pGC = allocateGC(pScreen);
    if (!pGC) return nullptr;
    pGC->pScreen = pScreen;
    pGC->depth = pDraw->depth;
    pGC->alu = GXcopy;
    pGC->planemask = ~0u;
    pGC->fgPixel = 0;
    pGC->bgPixel = 1;
    pGC->lineWidth = 0;
    pGC->lineStyle = LineSolid;
    pGC->capStyle = CapButt;
    pGC->joinStyle = JoinMiter;
    pGC->fillStyle = FillSolid;
    pGC->fillRule = EvenOddRule;
    pGC->arcMode = ArcPieSlice;
    pGC->tileIsPixel = 1;
    pGC->tilePixel = pGC->fgPixel;
    pGC->subWindowMode = ClipByChildren;
    pGC->graphicsExposures = 1;
    pGC->clientClipType = CT_NONE;
    pGC->font = BuiltinFont();
    // With every bit pending, the first ValidateGC always reaches the funcs, whatever the
    // drawable's serial number.
    pGC->stateChanges = GCAllBits;
    pGC->serialNumber = 0;
    // Only the block needs freeing: no dash list was stored and the GC is not yet in the live set.
    if (!setDashes(pGC, {4, 4})) {
        std::free(pGC);
        return nullptr;
    }
    // Must come before the calls below, since FreeGC ignores a GC that is not in the set.
    liveGCs().insert(pGC);
    // The hook is read from the screen at this moment, which lets CreateGCForDepth put another in
    // its place for one creation. A missing hook counts as failure.
    if (!pScreen->CreateGC || !pScreen->CreateGC(pGC)) {
        releaseRecord(pGC);
        return nullptr;
    }
    // The screen's hook has succeeded by now, so undoing takes the full FreeGC with its destroy
    // hooks, not just releaseRecord.
    if (mask && !ChangeGC(pGC, mask, values)) {
        FreeGC(pGC);
        return nullptr;
    }
    return pGC;
}

// All checks, and the dash allocation that can still fail, come before any other field is written,
// so a false result means the GC is unchanged.
bool ChangeGC(GCPtr pGC, uint32_t mask, const GCValues &v) {
    mask &= GCAllBits;
    if (!pGC || !valuesOk(*pGC, mask, v)) return false;
    if ((mask & GCDashList) && !setDashes(pGC, v.dashes)) return false;
    if (mask & GCFunction) pGC->alu = static_cast<uint8_t>(v.function);
    if (mask & GCPlaneMask) pGC->planemask = v.planemask;
    if (mask & GCForeground) pGC->fgPixel = v.foreground;
    if (mask & GCBackground) pGC->bgPixel = v.background;
    if (mask & GCLineWidth) pGC->lineWidth = static_cast<uint16_t>(v.lineWidth);
    if (mask & GCLineStyle) pGC->lineStyle = static_cast<unsigned>(v.lineStyle);
    if (mask & GCCapStyle) pGC->capStyle = static_cast<unsigned>(v.capStyle);
    if (mask & GCJoinStyle) pGC->joinStyle = static_cast<unsigned>(v.joinStyle);
    if (mask & GCFillStyle) pGC->fillStyle = static_cast<unsigned>(v.fillStyle);
    if (mask & GCFillRule) pGC->fillRule = static_cast<unsigned>(v.fillRule);
    if (mask & GCTile) {
        // The tile field holds a reference only while tileIsPixel is 0. The new tile's count is
        // raised before the old one is dropped, so setting the same tile again cannot free it in
        // between.
        PixmapPtr old = pGC->tileIsPixel ? nullptr : pGC->tile;
        if (v.tile) {
            ++v.tile->refcnt;
            pGC->tile = v.tile;
            pGC->tileIsPixel = 0;
        } else {
            pGC->tile = nullptr;
            pGC->tileIsPixel = 1;
            // The foreground was stored earlier in this call, so a request with foreground 5 and a
            // null tile gives tilePixel 5.
            pGC->tilePixel = pGC->fgPixel;
        }
        dropPixmap(old);
    }
    if (mask & GCStipple) {
        PixmapPtr old = pGC->stipple;
        ++v.stipple->refcnt;
        pGC->stipple = v.stipple;
        dropPixmap(old);
    }
    if (mask & GCTileStipXOrigin) pGC->patOrg.x = static_cast<int16_t>(v.tsXOrigin);
    if (mask & GCTileStipYOrigin) pGC->patOrg.y = static_cast<int16_t>(v.tsYOrigin);
    if (mask & GCFont) {
        // The GC holds its font: closing the font's id leaves it drawing.
        ReferenceFont(v.font);
        // The reference taken just above protects the font when the new one is the one already
        // held.
        CloseFont(std::exchange(pGC->font, v.font));
    }
    if (mask & GCSubwindowMode) pGC->subWindowMode = static_cast<unsigned>(v.subwindowMode);
    if (mask & GCGraphicsExposures) pGC->graphicsExposures = v.graphicsExposures ? 1 : 0;
    if (mask & GCClipXOrigin) pGC->clipOrg.x = static_cast<int16_t>(v.clipXOrigin);
    if (mask & GCClipYOrigin) pGC->clipOrg.y = static_cast<int16_t>(v.clipYOrigin);
    // The clip origin is stored first, so a ChangeClip hook already sees the origin that came with
    // the mask.
    if (mask & GCClipMask) {
        if (v.clipMask) {
            // Drawable coordinates relative to the clip origin.
            RegionPtr clip = regionFromBitmap(v.clipMask);
            if (clip) changeClip(pGC, CT_REGION, clip);
        } else {
            changeClip(pGC, CT_NONE, nullptr);
        }
    }
    if (mask & GCDashOffset) pGC->dashOffset = static_cast<uint16_t>(v.dashOffset);
    if (mask & GCArcMode) pGC->arcMode = static_cast<unsigned>(v.arcMode);
    // Bits pile up over successive changes until ValidateGC clears them.
    pGC->stateChanges |= mask;
    if (pGC->funcs && pGC->funcs->ChangeGC) pGC->funcs->ChangeGC(pGC, mask);
    return true;
}

void SetClipRects(GCPtr pGC, int xOrigin, int yOrigin, std::span<const xRectangle> rects) {
    if (!pGC) return;
    // Relative to the clip origin, in drawable coordinates.
    RegionPtr clip = regions::fromRectangles(rects);
    if (!clip) return;
    // The origin is written only once the region exists, so a failed allocation leaves both the
    // old origin and the old clip.
    pGC->clipOrg = DDXPointRec{static_cast<int16_t>(xOrigin), static_cast<int16_t>(yOrigin)};
    changeClip(pGC, CT_REGION, clip);
    // The funcs' ChangeGC is not called on this path, so the bits set here are what make the next
    // ValidateGC act.
    pGC->stateChanges |= GCClipXOrigin | GCClipYOrigin | GCClipMask;
}

void ValidateGC(DrawablePtr pDraw, GCPtr pGC) {
    if (!pDraw || !pGC) return;
    // Both tests are needed: exposeWindow gives a window a new serial number when its geometry or
    // clipList changes, so an untouched GC last validated at serial 7 is validated again once the
    // window has 8.
    if (pGC->stateChanges == 0 && pGC->serialNumber == pDraw->serialNumber) return;
    if (pGC->funcs && pGC->funcs->ValidateGC) pGC->funcs->ValidateGC(pGC, pGC->stateChanges, pDraw);
    // Cleared after the hook, which is handed the pending bits.
    pGC->stateChanges = 0;
    pGC->serialNumber = pDraw->serialNumber;
}

// A repeated free returns early, provided the address has not since been given to a new GC. The
// hooks run first, while the private areas, pixmaps and font still exist; the record goes last.
void FreeGC(GCPtr pGC) {
    if (!pGC || !liveGCs().contains(pGC)) return;
    if (pGC->funcs && pGC->funcs->DestroyGC) pGC->funcs->DestroyGC(pGC);
    if (pGC->pScreen && pGC->pScreen->DestroyGC) pGC->pScreen->DestroyGC(pGC);
    if (!pGC->tileIsPixel) dropPixmap(pGC->tile);
    dropPixmap(pGC->stipple);
    CloseFont(pGC->font);
    releaseRecord(pGC);
}

// Takes the first entry afresh each time, because FreeGC erases it from the set and an iterator
// kept across the call would be invalid.
void freeAllGCs() {
    while (!liveGCs().empty()) FreeGC(*liveGCs().begin());
}

}  // namespace em8::server
