// A GC's dash list as a repeating pattern along a line.  Even dashes are
// "on" (foreground), odd dashes "off".  A list of odd length is used twice
// over, so that on and off alternate.  The dash offset says how far into
// the pattern the line starts.
#pragma once

#include <cmath>
#include <vector>

#include "host/gc.h"

namespace em8::draw {

class DashPattern {
public:
    explicit DashPattern(GCPtr pGC);

    // No usable dash list: the line is drawn solid.
    bool solid() const { return period_ == 0; }
    long period() const { return period_; }

    // The index of the dash at position pos (>= 0) along the line, in
    // pixels; even indices are on.
    int indexAt(long pos) const;

    // The dash at position pos (>= 0) and how many pixels of it remain
    // from there on; the dash after index i is next(i).
    struct Place {
        int index;
        long left;
    };
    Place placeAt(long pos) const;
    int next(int index) const {
        return index + 1 == static_cast<int>(dashes_.size()) ? 0 : index + 1;
    }
    long length(int index) const { return dashes_[static_cast<std::size_t>(index)]; }

    // The dashes that overlap [from, to) along a line measured in real
    // lengths: calls visit(start, end, index) for each in order, with the
    // dash's own unclipped start and end positions.
    template <class Visit>
    void pieces(double from, double to, Visit visit) const;

private:
    std::vector<int> dashes_;
    long period_ = 0;
    long offset_ = 0;
};

template <class Visit>
void DashPattern::pieces(double from, double to, Visit visit) const {
    if (solid() || !(to > from)) return;
    // Where the pattern's period containing `from` begins, then the dash
    // `from` falls in.
    double p = std::fmod(static_cast<double>(offset_) + from, static_cast<double>(period_));
    double start = from - p;
    std::size_t i = 0;
    while (start + dashes_[i] <= from) start += dashes_[i], i = (i + 1) % dashes_.size();
    while (start < to) {
        double end = start + dashes_[i];
        visit(start, end, static_cast<int>(i));
        start = end;
        i = (i + 1) % dashes_.size();
    }
}

}  // namespace em8::draw
