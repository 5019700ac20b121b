// Turning filled rectangles into spans, only over the rows that can show.
#pragma once

#include <algorithm>
#include <vector>

#include "host/services.h"

namespace em8::cfb {

// Span storage kept from one request to the next (the server draws on one
// thread), so that filling rectangles allocates nothing once it has grown
// to the tallest rectangle drawn.
struct RectSpanStorage {
    std::vector<DDXPointRec> points;
    std::vector<int> widths;
};
inline RectSpanStorage &rectSpanStorage() {
    static RectSpanStorage storage;
    return storage;
}

// Calls emit(points, widths, count) with the spans of each rectangle moved
// by (ox, oy), restricted to rows [rowMin, rowMax) and to the columns that
// 16-bit coordinates can hold.
template <class Emit>
void rectangleSpans(int nrects, const xRectangle *rects, int ox, int oy, int rowMin, int rowMax,
                    Emit emit) {
    // Taken out while in use: a filler that fills rectangles of its own
    // finds none and grows its own.
    RectSpanStorage held = std::move(rectSpanStorage());
    std::vector<DDXPointRec> &points = held.points;
    std::vector<int> &widths = held.widths;
    for (int i = 0; i < nrects; ++i) {
        const xRectangle &rc = rects[i];
        if (rc.width == 0 || rc.height == 0) continue;
        const long x1 = std::max<long>(long(rc.x) + ox, -32768);
        const long x2 = std::min<long>(long(rc.x) + ox + rc.width, 32767);
        const long y1 = std::max<long>(long(rc.y) + oy, rowMin);
        const long y2 = std::min<long>(long(rc.y) + oy + rc.height, rowMax);
        if (x1 >= x2 || y1 >= y2) continue;
        points.clear();
        widths.clear();
        for (long y = y1; y < y2; ++y) {
            points.push_back(DDXPointRec{int16_t(x1), int16_t(y)});
            widths.push_back(int(x2 - x1));
        }
        emit(points.data(), widths.data(), int(points.size()));
    }
    rectSpanStorage() = std::move(held);
}

}  // namespace em8::cfb
