// A region of one box built in the caller's own storage, for the area
// operations that translate the destination of a request.  Whatever data
// the host's region routines attach to it is released with it.
#pragma once

#include "em8to24_private.h"

class BoxRegion {
public:
    // The box is in screen coordinates.  A box whose far edge wrapped below
    // its near edge in 16 bits is taken as empty.
    explicit BoxRegion(BoxRec box) {
        if (box.x2 < box.x1) box.x2 = box.x1;
        if (box.y2 < box.y1) box.y2 = box.y1;
        region_.extents = box;
        region_.data = nullptr;
    }
    ~BoxRegion() {
        // Size 0 is the host's shared empty datum, which is not ours to free.
        if (region_.data != nullptr && region_.data->size != 0) Xfree(region_.data);
    }
    BoxRegion(const BoxRegion &) = delete;
    BoxRegion &operator=(const BoxRegion &) = delete;

    RegionPtr get() { return &region_; }

private:
    RegionRec region_;
};

// The rectangle a request covers at (x, y) of a drawable, moved to screen
// coordinates.  The sums are formed in int and keep their low 16 bits.
inline BoxRec destinationBox(const DrawableRec *pDraw, int x, int y, int width, int height) {
    const int x1 = pDraw->x + x;
    const int y1 = pDraw->y + y;
    return BoxRec{static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                  static_cast<int16_t>(x1 + width), static_cast<int16_t>(y1 + height)};
}

// Translates the destination box of a request, clipped to the GC's
// composite clip as it stands after the drawing.  When the host cannot clip
// (out of memory) the whole composite clip is translated instead.
inline void translateDestinationBox(DrawablePtr pDraw, GCPtr pGC, BoxRec box) {
    BoxRegion region(box);
    RegionPtr clip = em8to24GetCfbPriv(pGC)->pCompositeClip;
    if (miIntersect(region.get(), region.get(), clip))
        em8to24SiphonArea(pDraw, region.get());
    else
        em8to24SiphonArea(pDraw, clip);
}
