// The module's private interface, shared by translate/, gc/ and ops/: its
// state beyond what em8to24.h exports, and the small rules every part
// applies.  Never installed; the module's sources alone include it, and
// with it the host's unprefixed constants.
#pragma once

#include "em8to24.h"
#include "host/constants.h"

static_assert(MAXSCREENS == EM8TO24_MAXSCREENS, "one table entry for each screen of the host");

// Translation state (translate/state.cpp).
// The colormap of the last install on each screen, null after an uninstall.
extern ColormapPtr CachedMaps[MAXSCREENS];
// The row of translated pixels handed to the target; grows, never shrinks.
extern uint32_t *translateBuf;
extern int translateBufLen;

// Registration state (gc/registration.cpp).
// The target of each screen, indexed by screen number.
extern em8to24ScreenInfo em8to24Info[MAXSCREENS];
// The server generation for which em8to24GCPrivateIndex was allocated.
extern uint32_t em8to24Generation;

// Every per-screen table of the module has MAXSCREENS entries; a screen
// number outside them cannot be served.
inline bool isServedScreen(int screen) { return screen >= 0 && screen < MAXSCREENS; }

// The target of a screen entry, or null while none has been recorded.
inline const em8to24ScreenInfo *recordedTarget(const em8to24ScreenInfo *info) {
    if (info == nullptr || info->pTargetGC == nullptr || info->pTargetDrawable == nullptr)
        return nullptr;
    return info;
}

// True when the call is nested in an operation that translates its own
// area once its host routine has returned; the skipped translation is
// counted.
inline bool translationDeferred() {
    if (em8to24Defer == 0) return false;
    ++em8to24DeferCnt;
    return true;
}

// The module's and the renderer's private records of a GC.
inline em8to24GCPrivPtr em8to24GetGCPriv(GCPtr pGC) {
    return static_cast<em8to24GCPrivPtr>(pGC->devPrivates[em8to24GCPrivateIndex]);
}
inline cfbPrivGCPtr em8to24GetCfbPriv(GCPtr pGC) {
    return static_cast<cfbPrivGCPtr>(pGC->devPrivates[cfbGCPrivateIndex]);
}
