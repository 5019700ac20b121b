// What an area copy may take from its source and what it must report as
// exposed, shared by the renderer's copy and the generic copies.
#pragma once

#include "host/services.h"

namespace em8::cfb {

// Destination pixels of a copy whose source pixels can be read.  Regions
// are in absolute coordinates: screen coordinates for windows, pixmap
// coordinates for pixmaps.
class CopyGeometry {
public:
    CopyGeometry(DrawablePtr pSrc, DrawablePtr pDst, GCPtr pGC, int srcx, int srcy, int w, int h,
                 int dstx, int dsty);
    ~CopyGeometry();
    CopyGeometry(const CopyGeometry &) = delete;
    CopyGeometry &operator=(const CopyGeometry &) = delete;

    // Destination pixels whose source is readable, inside the GC's
    // composite clip (absolute destination coordinates).
    RegionPtr copyable() { return &copyable_; }
    // Destination = source + (dx, dy), absolute coordinates.
    int dx() const { return dx_; }
    int dy() const { return dy_; }

    // With graphics exposures on: a new region (destination drawable
    // coordinates) of what could not be copied because the source was
    // obscured or outside its drawable, within the composite clip; null
    // when there is none or exposures are off.  The caller frees it with
    // miRegionDestroy.
    RegionPtr exposures() const;

private:
    GCPtr pGC_;
    DrawablePtr pDst_;
    RegionRec copyable_;
    RegionRec missing_;  // absolute destination coordinates
    int dx_ = 0, dy_ = 0;
};

// The part of a drawable that a copy may read, in absolute coordinates: a
// pixmap's bounds; a window's visible inside (with IncludeInferiors over
// its children too).
void readableArea(DrawablePtr pDraw, int subWindowMode, RegionPtr out);

}  // namespace em8::cfb
