// The module's two GC vectors.  Both are shared by every GC of the 8-bit
// screen and live in read-only storage: em8to24Ops has devPrivate 0, so GC
// validation gives a GC its own copy before it changes any slot.
#include "em8to24.h"

extern "C" {

const GCOps em8to24Ops = {
    em8to24GenFillSpans,
    em8to24SetSpans,
    em8to24PutImage,
    em8to24CopyArea,
    em8to24CopyPlane,
    miPolyPoint,
    miWideLine,
    miPolySegment,
    miPolyRectangle,
    miPolyArc,
    miFillPolygon,
    em8to24PolyFillRect,
    miPolyFillArc,
    miPolyText8,
    miPolyText16,
    miImageText8,
    miImageText16,
    miImageGlyphBlt,
    miPolyGlyphBlt,
    mfbPushPixels,
    nullptr,
    0,
};

const GCFuncs em8to24GCFuncs = {
    em8to24ValidateGC, miChangeGC, miCopyGC, miDestroyGC, miChangeClip, miDestroyClip,
    miCopyClip,        0,
};

}  // extern "C"
