// Module-private state; the exported part is declared in em8to24.h.
#pragma once

#include "em8to24.h"

// The colormap of the last install on each screen, null after an uninstall.
extern ColormapPtr CachedMaps[MAXSCREENS];

// The row of translated pixels handed to the target; grows, never shrinks.
extern uint32_t *translateBuf;
extern int translateBufLen;

// The target of each screen, indexed by screen number.
extern em8to24ScreenInfo em8to24Info[MAXSCREENS];

// The server generation for which em8to24GCPrivateIndex was allocated.
extern uint32_t em8to24Generation;

// The module's and the renderer's private records of a GC.
inline em8to24GCPrivPtr em8to24GetGCPriv(GCPtr pGC) {
    return static_cast<em8to24GCPrivPtr>(pGC->devPrivates[em8to24GCPrivateIndex]);
}
inline cfbPrivGCPtr em8to24GetCfbPriv(GCPtr pGC) {
    return static_cast<cfbPrivGCPtr>(pGC->devPrivates[cfbGCPrivateIndex]);
}
