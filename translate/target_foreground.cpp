// Keeping the target GC's foreground in the translated colour of a solid
// fill.  The target GC is validated only when the colour really changes.
#include "translate/translate.h"

void updateTargetForeground(GCPtr pTargetGC, DrawablePtr pTargetDraw, uint32_t pixel) {
    const uint32_t colour = lookup[pixel & 0xff];
    if (colour == pTargetGC->fgPixel) return;
    pTargetGC->fgPixel = colour;
    pTargetGC->funcs->ValidateGC(pTargetGC, GCForeground, pTargetDraw);
}
