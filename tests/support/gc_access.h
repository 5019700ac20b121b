// The private records of a GC of the 8-bit screen, as tests read them.
#pragma once

#include "em8to24.h"

namespace em8::test {

inline em8to24GCPrivPtr modulePrivOf(GCPtr pGC) {
    return static_cast<em8to24GCPrivPtr>(pGC->devPrivates[em8to24GCPrivateIndex]);
}
inline cfbPrivGCPtr rendererPrivOf(GCPtr pGC) {
    return static_cast<cfbPrivGCPtr>(pGC->devPrivates[cfbGCPrivateIndex]);
}
inline bool sharesModuleOps(GCPtr pGC) {
    return pGC->ops == &em8to24Ops;
}

}  // namespace em8::test
