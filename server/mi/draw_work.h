// What the wide drawing routines did, counted so that tests can check that
// a request's work and memory follow the part of it that is visible
// (without timing anything).  The server draws on one thread; the counts
// run on until reset.
#pragma once

#include <cstdint>

namespace em8::draw {

struct DrawWork {
    std::int64_t spans = 0;     // spans handed to the GC's FillSpans
    std::int64_t pieces = 0;    // outline pieces scanned (bodies, caps, joins, dashes)
    std::int64_t peakRuns = 0;  // most runs one request held at once
};

DrawWork &drawWork();
inline void resetDrawWork() {
    drawWork() = {};
}

}  // namespace em8::draw
