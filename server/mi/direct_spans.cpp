#include "mi/direct_spans.h"

#include <array>

namespace em8::draw {
namespace {

struct ForwardingWrapper {
    FillSpansProc wrapper = nullptr;
    bool (*onlyForwards)() = nullptr;
};
std::array<ForwardingWrapper, 4> forwarding;

}  // namespace

void letDirectDrawingPast(FillSpansProc wrapper, bool (*onlyForwards)()) {
    for (ForwardingWrapper &f : forwarding)
        if (!f.wrapper || f.wrapper == wrapper) {
            f = {wrapper, onlyForwards};
            return;
        }
}

bool spansReachRenderer(GCPtr pGC) {
    const FillSpansProc slot = pGC->ops->FillSpans;
    if (slot == cfbNonTEOps.FillSpans) return true;
    for (const ForwardingWrapper &f : forwarding)
        if (f.wrapper && slot == f.wrapper) return f.onlyForwards();
    return false;
}

}  // namespace em8::draw
