// The mi region entry points: thin wrappers over the region helpers that
// record the calls made from outside the layer in the journal.
#include <span>

#include "observe/record.h"
#include "regions.h"

namespace {

using em8::observe::journal;
using em8::observe::makeEntry;
using em8::observe::note;
using em8::observe::recording;

// Lets region pointers sit beside plain ints in the argument lists given to the journal.
std::intptr_t asArg(const void *p) {
    return em8::observe::ptrArg(p);
}

}  // namespace

extern "C" {

// The size hint is ignored. A null or empty rect gives an empty region; the result is null when no
// record can be had.
RegionPtr miRegionCreate(BoxPtr rect, int /*size*/) {
    return em8::regions::create(rect);
}

// Overwrites the record without freeing what it held, so a region already in use goes through
// miRegionReset instead.
void miRegionInit(RegionPtr pReg, BoxPtr rect, int /*size*/) {
    em8::regions::init(pReg, rect);
}

void miRegionDestroy(RegionPtr pReg) {
    // Noted while the region still exists: destroy hands its record to a pool for reuse, or frees
    // it.
    note("miRegionDestroy", {asArg(pReg)});
    em8::regions::destroy(pReg);
}

// Frees the boxes but not the record, which stays the caller's.
void miRegionUninit(RegionPtr pReg) {
    em8::regions::uninit(pReg);
}

Bool miRegionCopy(RegionPtr dst, RegionPtr src) {
    return em8::regions::copy(dst, src);
}

Bool miIntersect(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2) {
    note("miIntersect", {asArg(newReg), asArg(reg1), asArg(reg2)});
    return em8::regions::intersect(newReg, reg1, reg2);
}

Bool miUnion(RegionPtr newReg, RegionPtr reg1, RegionPtr reg2) {
    return em8::regions::unite(newReg, reg1, reg2);
}

Bool miSubtract(RegionPtr regD, RegionPtr regM, RegionPtr regS) {
    return em8::regions::subtract(regD, regM, regS);
}

// invRect is read unchecked, so it must not be null.
Bool miInverse(RegionPtr newReg, RegionPtr reg1, BoxPtr invRect) {
    return em8::regions::inverse(newReg, reg1, invRect);
}

void miTranslateRegion(RegionPtr pReg, int x, int y) {
    note("miTranslateRegion", {asArg(pReg), x, y});
    em8::regions::translate(pReg, x, y);
}

RegionPtr miRectsToRegion(int nrects, xRectangle *prect, int ctype) {
    std::span<const xRectangle> rects;
    // A count of zero or less, or a null array, leaves the span empty and yields an empty region,
    // not null.
    if (nrects > 0 && prect) rects = {prect, static_cast<std::size_t>(nrects)};
    RegionPtr result = em8::regions::fromRectangles(rects);
    // ctype is only recorded; the rectangles are put in order whatever it says.
    note("miRectsToRegion", {nrects, ctype}, asArg(result));
    return result;
}

int miRectIn(RegionPtr region, BoxPtr prect) {
    return em8::regions::rectIn(region, prect);
}

// box may be null, and is written only when the point is inside.
Bool miPointInRegion(RegionPtr pReg, int x, int y, BoxPtr box) {
    return em8::regions::containsPoint(pReg, x, y, box);
}

Bool miRegionNotEmpty(RegionPtr pReg) {
    return em8::regions::notEmpty(pReg);
}

// The top left corner survives: extents 10,20,50,60 become 10,20,10,20.
void miRegionEmpty(RegionPtr pReg) {
    em8::regions::empty(pReg);
}

// The old boxes are freed before pBox is read, so it must not point into them.
void miRegionReset(RegionPtr pReg, BoxPtr pBox) {
    em8::regions::reset(pReg, pBox);
}

int miFindMaxBand(RegionPtr prgn) {
    int result = em8::regions::findMaxBand(prgn);
    note("miFindMaxBand", {asArg(prgn)}, result);
    return result;
}

int miClipSpans(RegionPtr prgnDst, DDXPointPtr ppt, int *pwidth, int nspans, DDXPointPtr pptNew,
                int *pwidthNew, int fSorted) {
    // Recorded before clipping: the output arrays may alias the input.
    em8::observe::Entry e;
    if (recording()) {
        e = makeEntry("miClipSpans", {asArg(prgnDst), nspans, fSorted});
        // Copies each input span by value, so later writes through the output arrays can't alter
        // the entry.
        for (int i = 0; i < nspans; ++i) e.spans.push_back({ppt[i].x, ppt[i].y, pwidth[i]});
    }
    int result = em8::regions::clipSpans(prgnDst, ppt, pwidth, nspans, pptNew, pwidthNew);
    if (recording()) {
        e.result = result;
        journal().record(std::move(e));
    }
    return result;
}

}  // extern "C"
