#include "mi/dash_pattern.h"

namespace em8::draw {

DashPattern::DashPattern(GCPtr pGC) {
    if (!pGC->dash || pGC->numInDashList == 0) return;
    for (int i = 0; i < pGC->numInDashList; ++i) {
        // A zero dash cannot be set through the protocol; treat a list that
        // has one as unusable rather than loop on it.
        if (pGC->dash[i] == 0) {
            dashes_.clear();
            return;
        }
        dashes_.push_back(pGC->dash[i]);
    }
    if (dashes_.size() % 2 == 1) {
        std::size_t n = dashes_.size();
        for (std::size_t i = 0; i < n; ++i) dashes_.push_back(dashes_[i]);
    }
    for (int d : dashes_) period_ += d;
    offset_ = pGC->dashOffset % period_;
}

int DashPattern::indexAt(long pos) const {
    return placeAt(pos).index;
}

DashPattern::Place DashPattern::placeAt(long pos) const {
    long p = (offset_ + pos % period_) % period_;
    int i = 0;
    while (p >= dashes_[static_cast<std::size_t>(i)]) p -= dashes_[static_cast<std::size_t>(i++)];
    return {i, dashes_[static_cast<std::size_t>(i)] - p};
}

}  // namespace em8::draw
