// A region less one box, or within one box, band by band.  Less: the bands
// the box misses are copied as they are, those it crosses split at its top
// and bottom and lose its columns; within: the bands it crosses keep the
// columns' parts inside it.  A band left like the one above it joins it, so
// that the boxes are those the general operations give (the banded form is
// unique).  Without the general operations' set-up, for the fragmented clip
// lists of stacked windows, in storage the result already has when it has
// room.
#include <algorithm>
#include <cstdint>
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
// A second result's (the part within a box).
std::vector<BoxRec> &insideScratch() {
    static std::vector<BoxRec> boxes;
    return boxes;
}

// Where the band of in that starts at box i ends (the next band's first box).
std::size_t bandEnd(std::span<const BoxRec> in, std::size_t i) {
    std::size_t j = i;
    while (j < in.size() && in[j].y1 == in[i].y1) ++j;
    return j;
}

// Appends bands, joining each to the band before when that one ends where
// it starts with the same columns.
class BandWriter {
public:
    // Room for at most `most` boxes.
    BandWriter(std::vector<BoxRec> &storage, std::size_t most) : storage_(storage) {
        if (storage.size() < most) storage.resize(most);
        out_ = storage.data();
    }
    // Room for n more boxes.
    void makeRoom(std::size_t n) {
        if (count_ + n <= storage_.size()) return;
        storage_.resize(2 * (count_ + n));
        out_ = storage_.data();
    }

    // A band as it is.
    void copy(std::span<const BoxRec> band) {
        std::copy(band.begin(), band.end(), out_ + count_);
        added(band.size());
    }
    // The band's columns over [y1, y2).
    void band(int16_t y1, int16_t y2, std::span<const BoxRec> columns) {
        BoxRec *o = out_ + count_;
        for (const BoxRec &c : columns) *o++ = BoxRec{c.x1, y1, c.x2, y2};
        added(columns.size());
    }
    // The band's columns over [y1, y2) less cut's.
    void cut(int16_t y1, int16_t y2, std::span<const BoxRec> columns, const BoxRec &cut) {
        BoxRec *o = out_ + count_;
        for (const BoxRec &c : columns) {
            if (c.x2 <= cut.x1 || c.x1 >= cut.x2) {
                *o++ = BoxRec{c.x1, y1, c.x2, y2};
                continue;
            }
            if (c.x1 < cut.x1) *o++ = BoxRec{c.x1, y1, cut.x1, y2};
            if (c.x2 > cut.x2) *o++ = BoxRec{cut.x2, y1, c.x2, y2};
        }
        added(static_cast<std::size_t>(o - (out_ + count_)));
    }
    // The band's columns over [y1, y2) within [x1, x2).
    void within(int16_t y1, int16_t y2, std::span<const BoxRec> columns, int16_t x1, int16_t x2) {
        BoxRec *o = out_ + count_;
        for (const BoxRec &c : columns)
            if (c.x1 < x2 && x1 < c.x2) *o++ = BoxRec{std::max(c.x1, x1), y1, std::min(c.x2, x2), y2};
        added(static_cast<std::size_t>(o - (out_ + count_)));
    }
    // The union of two bands' columns over [y1, y2) (either may be empty).
    void merged(int16_t y1, int16_t y2, std::span<const BoxRec> a, std::span<const BoxRec> b) {
        BoxRec *const start = out_ + count_;
        BoxRec *o = start;
        auto ia = a.begin(), ib = b.begin();
        while (ia != a.end() || ib != b.end()) {
            const BoxRec &c = ib == b.end() || (ia != a.end() && ia->x1 <= ib->x1) ? *ia++ : *ib++;
            // Overlapping or touching the last column: one column.
            if (o != start && c.x1 <= o[-1].x2) o[-1].x2 = std::max(o[-1].x2, c.x2);
            else *o++ = BoxRec{c.x1, y1, c.x2, y2};
        }
        added(static_cast<std::size_t>(o - start));
    }
    std::span<const BoxRec> boxes() const { return {out_, count_}; }
    // The columns of the band written last (joined to the one above or
    // not); none when it had none.
    std::span<const BoxRec> lastColumns() const {
        if (lastStart_ >= count_) return {};
        return {out_ + lastStart_, out_ + count_};
    }

private:
    void added(std::size_t n) {
        const std::size_t start = count_;
        count_ += n;
        if (n == 0 || lastStart_ + n != start || !sameColumns(out_ + lastStart_, out_ + start, n)) {
            lastStart_ = start;
            return;
        }
        for (std::size_t i = 0; i < n; ++i) out_[lastStart_ + i].y2 = out_[start + i].y2;
        count_ = start;
    }
    // prev, n boxes, ends where cur starts with the same columns.
    static bool sameColumns(const BoxRec *prev, const BoxRec *cur, std::size_t n) {
        if (prev->y2 != cur->y1) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (prev[i].x1 != cur[i].x1 || prev[i].x2 != cur[i].x2) return false;
        return true;
    }

    std::vector<BoxRec> &storage_;
    BoxRec *out_;
    std::size_t count_ = 0;
    std::size_t lastStart_ = SIZE_MAX / 2;  // no band yet
};

// Out of memory: an empty region, as the general operations leave it.
bool refused(RegionPtr result) {
    uninit(result);
    result->extents = BoxRec{0, 0, 0, 0};
    return false;
}

bool overlap(const BoxRec &a, const BoxRec &b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// result := the boxes out (banded, at least one), in result's storage when
// it has room.
bool store(RegionPtr result, std::span<const BoxRec> out) {
    BoxRec extents{out.front().x1, out.front().y1, out.front().x2, out.back().y2};
    for (const BoxRec &b : out) extents.x1 = std::min(extents.x1, b.x1), extents.x2 = std::max(extents.x2, b.x2);
    if (out.size() == 1) {
        uninit(result);
        result->extents = extents;
        result->data = nullptr;
        return true;
    }
    // In place when the result's storage holds the boxes; new storage with
    // room for the few more the next cut usually adds.
    RegDataRec *data = result->data;
    if (!data || data->size < static_cast<long>(out.size())) {
        const std::size_t room = out.size() + out.size() / 2 + 4;
        data = static_cast<RegDataRec *>(std::malloc(sizeof(RegDataRec) + room * sizeof(BoxRec)));
        if (!data) return refused(result);
        data->size = static_cast<long>(room);
        uninit(result);
    }
    data->numRects = static_cast<long>(out.size());
    std::copy(out.begin(), out.end(), reinterpret_cast<BoxRec *>(data + 1));
    result->data = data;
    result->extents = extents;
    return true;
}

// The general operation, with the box as a region.
bool withBoxRegion(bool (*op)(RegionPtr, const RegionRec *, const RegionRec *), RegionPtr result,
                   const RegionRec *reg, const BoxRec &box) {
    RegionRec one;
    init(&one, &box);
    return op(result, reg, &one);
}

// Calls band(y1, y2, columns, cut) for each band of in from the top, split
// at box's top and bottom where box crosses it: cut for the rows box
// crosses (whose columns are to lose box's), not for the others.
template <class Band>
void bandsAcross(std::span<const BoxRec> in, const BoxRec &box, Band band) {
    for (std::size_t i = 0; i < in.size();) {
        const std::size_t j = bandEnd(in, i);
        const std::span<const BoxRec> columns = in.subspan(i, j - i);
        const int16_t y1 = in[i].y1, y2 = in[i].y2;
        i = j;
        const bool crossed = y1 < box.y2 && box.y1 < y2 && std::any_of(columns.begin(), columns.end(), [&](const BoxRec &c) {
                                 return c.x1 < box.x2 && box.x1 < c.x2;
                             });
        if (!crossed) {
            band(y1, y2, columns, false);
            continue;
        }
        if (y1 < box.y1) band(y1, box.y1, columns, false);
        band(std::max(y1, box.y1), std::min(y2, box.y2), columns, true);
        if (y2 > box.y2) band(box.y2, y2, columns, false);
    }
}

}  // namespace

bool subtractBox(RegionPtr result, const RegionRec *minuend, const BoxRec &box) {
    const std::span<const BoxRec> in = boxes(minuend);
    const auto general = [&] { return withBoxRegion(subtract, result, minuend, box); };
    // Nothing removed: the minuend as it is (asking the fault switch once,
    // as every operation does).
    const bool removes = box.x1 < box.x2 && box.y1 < box.y2 && !in.empty() && overlap(minuend->extents, box);
    if (!removes && result != minuend) return general();
    if (!mayAllocate()) return refused(result);
    if (!removes) return true;
    // A crossed band of k boxes gives at most 3k + 1.
    BandWriter writer(scratch(), 4 * in.size());
    const auto band = [&](int16_t y1, int16_t y2, std::span<const BoxRec> columns, bool cut)
                          __attribute__((always_inline)) {
        if (cut) writer.cut(y1, y2, columns, box);
        else if (columns.front().y1 == y1 && columns.front().y2 == y2) writer.copy(columns);
        else writer.band(y1, y2, columns);
    };
    bandsAcross(in, box, band);
    const std::span<const BoxRec> out = writer.boxes();
    // Everything removed: empty where the result's corner was, as the
    // general operation leaves it.
    if (out.empty()) {
        empty(result);
        return true;
    }
    return store(result, out);
}

bool intersectBox(RegionPtr result, const RegionRec *reg, const BoxRec &box) {
    const std::span<const BoxRec> in = boxes(reg);
    const auto general = [&] { return withBoxRegion(intersect, result, reg, box); };
    // The general operation's own quick cases: one box each, one holding
    // the other, nothing in common, nothing left.
    if (!reg->data || box.x1 >= box.x2 || box.y1 >= box.y2 || in.empty() || !overlap(reg->extents, box) ||
        (box.x1 <= reg->extents.x1 && box.y1 <= reg->extents.y1 && box.x2 >= reg->extents.x2 &&
         box.y2 >= reg->extents.y2))
        return general();
    const auto first = std::partition_point(in.begin(), in.end(), [&](const BoxRec &b) { return b.y2 <= box.y1; });
    BandWriter writer(scratch(), static_cast<std::size_t>(in.end() - first));
    for (auto i = first; i != in.end() && i->y1 < box.y2;) {
        auto j = i;
        while (j != in.end() && j->y1 == i->y1) ++j;
        writer.within(std::max(i->y1, box.y1), std::min(i->y2, box.y2), std::span(i, j), box.x1, box.x2);
        i = j;
    }
    if (writer.boxes().empty()) return general();
    if (!mayAllocate()) return refused(result);
    return store(result, writer.boxes());
}

bool uniteBands(RegionPtr result, const RegionRec *a, const RegionRec *b) {
    const std::span<const BoxRec> ba = boxes(a), bb = boxes(b);
    // Either side empty, or one box holding the other: the general
    // operation's own quick cases.
    const auto holds = [](const RegionRec *outer, const RegionRec *inner) {
        const BoxRec &o = outer->extents, &i = inner->extents;
        return !outer->data && o.x1 <= i.x1 && o.y1 <= i.y1 && o.x2 >= i.x2 && o.y2 >= i.y2;
    };
    if (ba.empty() || bb.empty() || holds(a, b) || holds(b, a)) return unite(result, a, b);
    if (!mayAllocate()) return refused(result);
    // Each stretch of rows where neither side's bands change gives a band
    // of at most the two bands' columns.
    BandWriter writer(scratch(), ba.size() + bb.size());
    std::size_t ia = 0, ea = bandEnd(ba, 0), ib = 0, eb = bandEnd(bb, 0);
    int16_t y = std::min(ba[0].y1, bb[0].y1);
    while (ia < ba.size() || ib < bb.size()) {
        const bool inA = ia < ba.size() && ba[ia].y1 <= y, inB = ib < bb.size() && bb[ib].y1 <= y;
        int end = INT32_MAX;
        if (ia < ba.size()) end = std::min<int>(end, inA ? ba[ia].y2 : ba[ia].y1);
        if (ib < bb.size()) end = std::min<int>(end, inB ? bb[ib].y2 : bb[ib].y1);
        const int16_t y2 = static_cast<int16_t>(end);
        if (inA || inB) {
            const std::span<const BoxRec> colsA = inA ? ba.subspan(ia, ea - ia) : std::span<const BoxRec>();
            const std::span<const BoxRec> colsB = inB ? bb.subspan(ib, eb - ib) : std::span<const BoxRec>();
            writer.makeRoom(colsA.size() + colsB.size());
            writer.merged(y, y2, colsA, colsB);
        }
        y = y2;
        if (inA && ba[ia].y2 == y) ia = ea, ea = bandEnd(ba, ia);
        if (inB && bb[ib].y2 == y) ib = eb, eb = bandEnd(bb, ib);
    }
    return store(result, writer.boxes());
}

bool subtractBoxKeepingInside(RegionPtr reg, const BoxRec &box, RegionPtr inside, const BoxRec &within,
                              bool *lostInside) {
    const std::span<const BoxRec> in = boxes(reg);
    *lostInside = false;
    const bool removes = box.x1 < box.x2 && box.y1 < box.y2 && !in.empty() && overlap(reg->extents, box);
    const bool insideMeets = within.x1 < within.x2 && within.y1 < within.y2;
    if (!removes || !insideMeets) return subtractBox(reg, reg, box) && intersectBox(inside, reg, within);
    if (!mayAllocate()) return refused(reg);
    BandWriter less(scratch(), 4 * in.size()), kept(insideScratch(), 4 * in.size());
    // What box takes from within.
    const BoxRec lost{std::max(box.x1, within.x1), std::max(box.y1, within.y1), std::min(box.x2, within.x2),
                      std::min(box.y2, within.y2)};
    const bool losesWithin = lost.x1 < lost.x2 && lost.y1 < lost.y2;
    // Each band of the result, then its part within `within`.
    const auto band = [&](int16_t y1, int16_t y2, std::span<const BoxRec> columns, bool cut)
                          __attribute__((always_inline)) {
        if (!cut) {
            less.band(y1, y2, columns);
        } else {
            if (losesWithin && y1 < lost.y2 && lost.y1 < y2)
                for (const BoxRec &c : columns)
                    if (c.x1 < lost.x2 && lost.x1 < c.x2) *lostInside = true;
            less.cut(y1, y2, columns, box);
        }
        if (y1 < within.y2 && within.y1 < y2)
            kept.within(std::max(y1, within.y1), std::min(y2, within.y2), less.lastColumns(), within.x1, within.x2);
    };
    bandsAcross(in, box, band);
    if (less.boxes().empty()) {
        empty(reg);
        return intersectBox(inside, reg, within);
    }
    if (!store(reg, less.boxes())) return false;
    // Nothing within: as the general intersection leaves it.
    if (kept.boxes().empty()) return intersectBox(inside, reg, within);
    return store(inside, kept.boxes());
}

namespace {

// Whether boxes are already a region's boxes: bands from the top, apart or
// meeting with other columns; in each band boxes from the left, apart.
bool banded(std::span<const BoxRec> b) {
    auto continues = [&](std::size_t above, std::size_t start, std::size_t end) {
        if (b[above].y2 != b[start].y1 || start - above != end - start) return false;
        for (std::size_t i = 0; i < end - start; ++i)
            if (b[above + i].x1 != b[start + i].x1 || b[above + i].x2 != b[start + i].x2) return false;
        return true;
    };
    std::size_t above = SIZE_MAX, start = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i].x1 >= b[i].x2 || b[i].y1 >= b[i].y2) return false;
        if (i == 0) continue;
        const BoxRec &p = b[i - 1];
        if (b[i].y1 == p.y1) {
            if (b[i].y2 != p.y2 || b[i].x1 <= p.x2) return false;
            continue;
        }
        if (b[i].y1 < p.y2) return false;
        if (above != SIZE_MAX && continues(above, start, i)) return false;
        above = start, start = i;
    }
    return above == SIZE_MAX || !continues(above, start, b.size());
}

}  // namespace

bool initFromBandedBoxes(RegionPtr reg, std::span<const BoxRec> boxes) {
    if (boxes.empty() || !banded(boxes)) return false;
    reg->data = nullptr;
    store(reg, boxes);
    return true;
}

}  // namespace em8::regions
