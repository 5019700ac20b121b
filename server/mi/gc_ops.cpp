// Private copies of operation vectors.  A copy is marked with devPrivate 1
// and released exactly once; shared vectors (devPrivate 0) are never freed.
#include <new>

#include "cfb/journal_calls.h"
#include "host/services.h"

extern "C" GCOps *miCreateGCOps(const GCOps *prototype) {
    em8::cfb::CallRecord call("miCreateGCOps", {em8::cfb::asArg(prototype)});
    if (em8::observe::faults().createGCOps.trip() || !prototype)
        return call.result(static_cast<GCOps *>(nullptr));
    auto *ops = new (std::nothrow) GCOps(*prototype);
    if (ops) ops->devPrivate = 1;
    return call.result(ops);
}

extern "C" void miDestroyGCOps(GCOps *ops) {
    em8::cfb::recordCall("miDestroyGCOps",
                         {em8::cfb::asArg(ops), ops ? em8::cfb::asArg(ops->devPrivate) : 0});
    if (ops && ops->devPrivate == 1) delete ops;
}
