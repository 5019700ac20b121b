// Destroying a GC of the 8-bit screen.
#include "em8to24_private.h"

extern "C" void em8to24DestroyGC(GCPtr pGC) {
    miDestroyGCOps(pGC->ops);
    // The vector is gone; leave the GC on the shared one so that whatever
    // releases the GC's vector after this (nothing, in a well-behaved host)
    // releases nothing a second time.
    pGC->ops = const_cast<GCOps *>(&em8to24Ops);
    cfbDestroyGC(pGC);
}
