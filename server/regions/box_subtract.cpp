// A region less one box, band by band: the bands the box misses are copied
// as they are, those it crosses split at its top and bottom and lose its
// columns, and a band left like the one above it joins it, so that the
// boxes are those the general subtraction gives (the banded form is
// unique).  Without the general operation's set-up, for the fragmented clip
// lists of stacked windows, in storage the result already has when it has
// room.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "regions.h"

namespace em8::regions {
namespace {

// The result's boxes, kept from call to call.
std::vector<BoxRec> &scratch() {
    static std::vector<BoxRec> boxes;
    return boxes;
}

// Appends the band [y1, y2) with the given columns, joining it to the band
// before when that one ends at y1 with the same columns.
class BandWriter {
public:
    explicit BandWriter(std::vector<BoxRec> &out) : out_(out) { out_.clear(); }

    void band(int16_t y1, int16_t y2, std::span<const BoxRec> columns, const BoxRec *cut) {
        const std::size_t start = out_.size();
        for (const BoxRec &c : columns) {
            if (!cut || c.x2 <= cut->x1 || c.x1 >= cut->x2) {
                out_.push_back(BoxRec{c.x1, y1, c.x2, y2});
                continue;
            }
            if (c.x1 < cut->x1) out_.push_back(BoxRec{c.x1, y1, cut->x1, y2});
            if (c.x2 > cut->x2) out_.push_back(BoxRec{cut->x2, y1, c.x2, y2});
        }
        join(start);
    }

private:
    void join(std::size_t start) {
        const std::size_t n = out_.size() - start;
        if (n == 0 || start < n || lastStart_ + n != start) {
            lastStart_ = start;
            return;
        }
        const BoxRec *prev = out_.data() + lastStart_, *cur = out_.data() + start;
        if (prev->y2 != cur->y1) {
            lastStart_ = start;
            return;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (prev[i].x1 != cur[i].x1 || prev[i].x2 != cur[i].x2) {
                lastStart_ = start;
                return;
            }
        for (std::size_t i = 0; i < n; ++i) out_[lastStart_ + i].y2 = cur[i].y2;
        out_.resize(start);
    }

    std::vector<BoxRec> &out_;
    std::size_t lastStart_ = 0;
};

bool overlap(const BoxRec &a, const BoxRec &b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

}  // namespace

bool subtractBox(RegionPtr result, const RegionRec *minuend, const BoxRec &box) {
    const std::span<const BoxRec> in = boxes(minuend);
    const auto general = [&] {
        RegionRec one;
        init(&one, &box);
        return subtract(result, minuend, &one);
    };
    // Nothing removed: the minuend as it is (asking the fault switch once,
    // as every operation does).
    const bool removes = box.x1 < box.x2 && box.y1 < box.y2 && !in.empty() && overlap(minuend->extents, box);
    if (!removes && result != minuend) return general();
    if (!mayAllocate()) {
        uninit(result);
        result->extents = BoxRec{0, 0, 0, 0};
        return false;
    }
    if (!removes) return true;
    std::vector<BoxRec> &out = scratch();
    BandWriter writer(out);
    for (std::size_t i = 0; i < in.size();) {
        std::size_t j = i;
        while (j < in.size() && in[j].y1 == in[i].y1) ++j;
        const std::span<const BoxRec> columns = in.subspan(i, j - i);
        const int16_t y1 = in[i].y1, y2 = in[i].y2;
        i = j;
        const bool crossed = y1 < box.y2 && box.y1 < y2 && std::any_of(columns.begin(), columns.end(), [&](const BoxRec &c) {
                                 return c.x1 < box.x2 && box.x1 < c.x2;
                             });
        if (!crossed) {
            writer.band(y1, y2, columns, nullptr);
            continue;
        }
        if (y1 < box.y1) writer.band(y1, box.y1, columns, nullptr);
        writer.band(std::max(y1, box.y1), std::min(y2, box.y2), columns, &box);
        if (y2 > box.y2) writer.band(box.y2, y2, columns, nullptr);
    }
    // Everything removed: empty where the result's corner was, as the
    // general operation leaves it.
    if (out.empty()) {
        empty(result);
        return true;
    }
    BoxRec extents{out.front().x1, out.front().y1, out.front().x2, out.back().y2};
    for (const BoxRec &b : out) extents.x1 = std::min(extents.x1, b.x1), extents.x2 = std::max(extents.x2, b.x2);
    if (out.size() == 1) {
        uninit(result);
        result->extents = extents;
        result->data = nullptr;
        return true;
    }
    // In place when the result's storage holds the boxes.
    RegDataRec *data = result->data;
    if (!data || data->size < static_cast<long>(out.size())) {
        data = static_cast<RegDataRec *>(std::malloc(sizeof(RegDataRec) + out.size() * sizeof(BoxRec)));
        if (!data) {
            uninit(result);
            result->extents = BoxRec{0, 0, 0, 0};
            return false;
        }
        data->size = static_cast<long>(out.size());
        uninit(result);
    }
    data->numRects = static_cast<long>(out.size());
    std::copy(out.begin(), out.end(), reinterpret_cast<BoxRec *>(data + 1));
    result->data = data;
    result->extents = extents;
    return true;
}

}  // namespace em8::regions
