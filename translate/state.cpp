// Module-wide state shared by the translation, registration and drawing
// code.  All of it is zero when the module is loaded, but the generation,
// which starts with every bit set so that the first registration always
// allocates a private index.
#include "translate/state.h"

extern "C" {
uint32_t lookup[256];
ColormapPtr pLastMap;
uint32_t lastDrawableSerial;
int em8to24Defer;
int em8to24DeferCnt;
int em8to24GCPrivateIndex;
}

ColormapPtr CachedMaps[MAXSCREENS];
uint32_t *translateBuf;
int translateBufLen;
em8to24ScreenInfo em8to24Info[MAXSCREENS];
uint32_t em8to24Generation = 0xffffffffu;
