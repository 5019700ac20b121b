// Region helpers for server-internal code.  They work on the host's
// RegionRec (layout-compatible with pixman's 16-bit region) and never
// journal: the journal shows only calls made from outside the layer, through
// the mi* entry points.  Coordinates are whatever space the caller keeps the
// region in.
//
// Representation kept by every helper: one box has data == nullptr; an empty
// region has data == &miEmptyData (size 0, numRects 0, never freed).
#pragma once

#include <cstddef>
#include <span>

#include "host/services.h"

namespace em8::regions {

void init(RegionPtr reg, const BoxRec *box);  // box null or empty: empty region
void initEmpty(RegionPtr reg);
void uninit(RegionPtr reg);
RegionPtr create(const BoxRec *box);  // heap record; null when out of memory
void destroy(RegionPtr reg);          // null ok

bool copy(RegionPtr dst, const RegionRec *src);
bool intersect(RegionPtr result, const RegionRec *a, const RegionRec *b);
bool unite(RegionPtr result, const RegionRec *a, const RegionRec *b);
bool subtract(RegionPtr result, const RegionRec *minuend, const RegionRec *subtrahend);
// subtract with a one-box subtrahend, the same boxes; for fragmented
// minuends much cheaper, and in place (no allocation) when result holds
// storage enough.
bool subtractBox(RegionPtr result, const RegionRec *minuend, const BoxRec &box);
// intersect with one box, likewise.
bool intersectBox(RegionPtr result, const RegionRec *reg, const BoxRec &box);
// unite, the same boxes, by a merge of the two sides' bands: for clip
// lists of a few dozen boxes cheaper (a sixth, on the window tree's), and
// in place (no allocation) when result holds storage enough; for lists of
// thousands (a root's clipList) pixman's is cheaper.
bool uniteBands(RegionPtr result, const RegionRec *a, const RegionRec *b);
// subtractBox(reg, reg, box), then intersectBox(inside, reg, within), in
// one pass (a window's borderClip less an area, and its clipList taken
// again from it); lostInside: whether reg had pixels of box within within.
bool subtractBoxKeepingInside(RegionPtr reg, const BoxRec &box, RegionPtr inside, const BoxRec &within,
                              bool *lostInside);
bool inverse(RegionPtr result, const RegionRec *reg, const BoxRec *bounds);
void translate(RegionPtr reg, int dx, int dy);
void reset(RegionPtr reg, const BoxRec *box);
void empty(RegionPtr reg);

bool notEmpty(const RegionRec *reg);
int rectIn(const RegionRec *reg, const BoxRec *box);  // rgnOUT, rgnIN, rgnPART
bool containsPoint(const RegionRec *reg, int x, int y, BoxPtr boxOut);
// (Inline: asked for by every walk over a region's boxes.)
inline std::span<const BoxRec> boxes(const RegionRec *reg) {
    if (!reg->data) return {&reg->extents, 1};
    return {REGION_BOXPTR(const_cast<RegionPtr>(reg)), static_cast<std::size_t>(reg->data->numRects)};
}

// Builds a region from protocol rectangles, skipping empty ones and clamping
// to the 16-bit coordinate range.  Null when out of memory.
RegionPtr fromRectangles(std::span<const xRectangle> rects);
// Fills reg (already uninitialised) from boxes in any order.
bool initFromBoxes(RegionPtr reg, std::span<const BoxRec> boxes);
// Fills reg (already uninitialised) from boxes that are already a region's
// (banded: see box_ops.cpp) and says true; false, reg untouched, when they
// are not, or none.  On a refused allocation reg is empty (still true).
bool initFromBandedBoxes(RegionPtr reg, std::span<const BoxRec> boxes);

// The largest number of boxes sharing one band (equal y1 and y2).
int findMaxBand(const RegionRec *reg);
// Clips spans to the region, writing the pieces in span order, left to right
// within a span; returns how many were written, never more than
// count × findMaxBand(reg).
int clipSpans(const RegionRec *reg, const DDXPointRec *ppt, const int *pwidth, int count,
              DDXPointPtr pptOut, int *pwidthOut);

// Brings a region pixman has just written to the shape described above.
void normalise(RegionPtr reg);

// Every allocation of the region code asks this first, so that the
// regionAlloc fault switch reaches it: the records and box lists the
// helpers make (records and box lists are kept for reuse), and the box
// data pixman allocates for its results; a refused operation fails as
// pixman fails without memory: false, result empty.
bool mayAllocate();

}  // namespace em8::regions
