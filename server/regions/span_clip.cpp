// Band queries and span clipping.  A band is a run of boxes with equal y1
// and y2; pixman keeps boxes y-x banded, so a band is contiguous.
#include <algorithm>
#include <cstdint>

#include "regions.h"

namespace em8::regions {

int findMaxBand(const RegionRec *reg) {
    if (!notEmpty(reg)) return 0;
    std::span<const BoxRec> list = boxes(reg);
    int best = 0;
    std::size_t i = 0;
    while (i < list.size()) {
        std::size_t j = i;
        while (j < list.size() && list[j].y1 == list[i].y1 && list[j].y2 == list[i].y2) ++j;
        best = std::max(best, static_cast<int>(j - i));
        i = j;
    }
    return best;
}

int clipSpans(const RegionRec *reg, const DDXPointRec *ppt, const int *pwidth, int count,
              DDXPointPtr pptOut, int *pwidthOut) {
    if (count <= 0 || !notEmpty(reg)) return 0;
    std::span<const BoxRec> list = boxes(reg);
    int written = 0;
    for (int i = 0; i < count; ++i) {
        if (pwidth[i] <= 0) continue;
        const int y = ppt[i].y;
        const int64_t left = ppt[i].x;
        const int64_t right = left + pwidth[i];
        if (y < reg->extents.y1 || y >= reg->extents.y2) continue;
        // First box of the band that holds y: boxes are sorted by y1, and
        // bands do not overlap, so the band is the first with y2 > y.
        auto band = std::partition_point(list.begin(), list.end(),
                                         [y](const BoxRec &b) { return b.y2 <= y; });
        for (auto b = band; b != list.end() && b->y1 == band->y1; ++b) {
            if (b->y1 > y) break;  // y falls in the gap above this band
            if (b->x2 <= left) continue;
            if (b->x1 >= right) break;
            const int64_t x1 = std::max<int64_t>(left, b->x1);
            const int64_t x2 = std::min<int64_t>(right, b->x2);
            pptOut[written] = DDXPointRec{static_cast<int16_t>(x1), static_cast<int16_t>(y)};
            pwidthOut[written] = static_cast<int>(x2 - x1);
            ++written;
        }
    }
    return written;
}

}  // namespace em8::regions
