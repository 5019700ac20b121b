// The module's two GC vectors.  Both are shared by every GC of the 8-bit
// screen and live in read-only storage: em8to24Ops has devPrivate 0, so GC
// validation gives a GC its own copy before it changes any slot.
#include "em8to24.h"

extern "C" {

const GCOps em8to24Ops = {
    .FillSpans = em8to24GenFillSpans,
    .SetSpans = em8to24SetSpans,
    .PutImage = em8to24PutImage,
    .CopyArea = em8to24CopyArea,
    .CopyPlane = em8to24CopyPlane,
    .PolyPoint = miPolyPoint,
    .Polylines = miWideLine,
    .PolySegment = miPolySegment,
    .PolyRectangle = miPolyRectangle,
    .PolyArc = miPolyArc,
    .FillPolygon = miFillPolygon,
    .PolyFillRect = em8to24PolyFillRect,
    .PolyFillArc = miPolyFillArc,
    .PolyText8 = miPolyText8,
    .PolyText16 = miPolyText16,
    .ImageText8 = miImageText8,
    .ImageText16 = miImageText16,
    .ImageGlyphBlt = miImageGlyphBlt,
    .PolyGlyphBlt = miPolyGlyphBlt,
    .PushPixels = mfbPushPixels,
    .LineHelper = nullptr,
    .devPrivate = 0,
};

const GCFuncs em8to24GCFuncs = {
    .ValidateGC = em8to24ValidateGC,
    .ChangeGC = miChangeGC,
    .CopyGC = miCopyGC,
    .DestroyGC = miDestroyGC,
    .ChangeClip = miChangeClip,
    .DestroyClip = miDestroyClip,
    .CopyClip = miCopyClip,
    .devPrivate = 0,
};

}  // extern "C"
