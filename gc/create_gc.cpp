// Creating a GC of the 8-bit screen: the renderer sets it up, then the GC is
// routed through the module's vectors and its private record is filled.
#include "em8to24_private.h"

extern "C" Bool em8to24CreateGC(GCPtr pGC) {
    if (pGC->depth != 8) return FALSE;
    const int screen = pGC->pScreen->myNum;
    if (!isServedScreen(screen)) return FALSE;

    em8to24GCPrivPtr priv = em8to24GetGCPriv(pGC);
    if (cfbCreateGC(pGC) != TRUE) return FALSE;

    pGC->funcs = &em8to24GCFuncs;
    // The renderer may have given the GC a private vector; only the shared
    // one of the module is used from here on.
    miDestroyGCOps(pGC->ops);
    pGC->ops = const_cast<GCOps *>(&em8to24Ops);

    priv->FillSpans = cfbSolidSpansGeneral;
    priv->SetSpans = cfbSetSpans;
    priv->PutImage = cfbPutImage;
    priv->plainOpsType = 0;
    priv->pScreenInfo = &em8to24Info[screen];

    pGC->miTranslate = 1;
    return TRUE;
}
