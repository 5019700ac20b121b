// Rotation of a depth-1 stipple to a pattern origin, widened to 32 pixels
// when it repeats within a word.
#include "cfb/cfb_internal.h"
#include "cfb/journal_calls.h"

extern "C" void mfbCopyRotatePixmap(PixmapPtr psrcPix, PixmapPtr *ppdstPix, int xrot, int yrot) {
    using namespace em8::cfb;
    recordCall("mfbCopyRotatePixmap", {asArg(psrcPix), asArg(ppdstPix), xrot, yrot});
    copyRotateBitmap(psrcPix, ppdstPix, xrot, yrot);
}
