// The translation state shared by the translation and drawing code: the
// table and its marks, the per-screen installed colormaps, the translate
// buffer and the deferral counters.  All of it is zero when the module is
// loaded.  The registration state is in gc/registration.cpp.
#include "em8to24_private.h"

extern "C" {
uint32_t lookup[256];
ColormapPtr pLastMap;
uint32_t lastDrawableSerial;
int em8to24Defer;
int em8to24DeferCnt;
}

ColormapPtr CachedMaps[MAXSCREENS];
uint32_t *translateBuf;
int translateBufLen;
