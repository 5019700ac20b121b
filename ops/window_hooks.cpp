// The screen's window hooks: background and border painting, and restores
// from backing store.  The region is the host's, in screen coordinates, and
// is translated whole, unclipped.
#include "em8to24_private.h"

extern "C" void em8to24PaintWindow(WindowPtr pWin, RegionPtr pRegion, int what) {
    ++em8to24Defer;
    cfbPaintWindow(pWin, pRegion, what);
    --em8to24Defer;
    em8to24SiphonArea(&pWin->drawable, pRegion);
}

extern "C" void em8to24RestoreAreas(PixmapPtr pBacking, RegionPtr pRegion, int xorg, int yorg,
                                    WindowPtr pWin) {
    ++em8to24Defer;
    cfbRestoreAreas(pBacking, pRegion, xorg, yorg, pWin);
    --em8to24Defer;
    em8to24SiphonArea(&pWin->drawable, pRegion);
}
