// Joining the module to the host screen by screen: the GC private record
// and the target each screen is shown on.
#include "em8to24_private.h"

// Zero at load but the generation, which starts with every bit set so that
// the first registration always allocates a private index.
em8to24ScreenInfo em8to24Info[MAXSCREENS];
uint32_t em8to24Generation = 0xffffffffu;

extern "C" {

int em8to24GCPrivateIndex;

// The private index is shared by every screen of one server generation;
// the area is asked for on each screen.
Bool em8to24AllocatePrivates(ScreenPtr pScreen) {
    if (em8to24Generation != serverGeneration) {
        em8to24GCPrivateIndex = AllocateGCPrivateIndex();
        em8to24Generation = serverGeneration;
    }
    return AllocateGCPrivate(pScreen, em8to24GCPrivateIndex, sizeof(em8to24GCPrivRec));
}

// A screen number the per-screen tables have no room for is refused before
// anything is asked of the host.
Bool em8to24Init(ScreenPtr pScreen, void *hostArg, DrawablePtr pTargetDrawable,
                 GCPtr pTargetGC) {
    const int screen = pScreen->myNum;
    if (!isServedScreen(screen)) return FALSE;
    if (!em8to24AllocatePrivates(pScreen)) return FALSE;
    em8to24ScreenInfo &info = em8to24Info[screen];
    info.pTargetGC = pTargetGC;
    info.pTargetDrawable = pTargetDrawable;
    info.hostArg = hostArg;
    return TRUE;
}

}  // extern "C"
