// An owning region for the window tree's computations, on the server's
// internal region helpers (which never journal), and helpers for the
// regions embedded in window records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "regions/regions.h"

namespace em8::server::dix {

// Boxes are 16-bit: coordinates are clamped to what they can hold.
inline int16_t clampCoord(long v) {
    return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX));
}
inline BoxRec makeBox(long x1, long y1, long x2, long y2) {
    return BoxRec{clampCoord(x1), clampCoord(y1), clampCoord(x2), clampCoord(y2)};
}

// reg less what; a single box is taken out band by band, in place (the
// clip lists of stacked windows are fragmented).
inline void subtractFrom(RegionRec &reg, const RegionRec &what) {
    if (!what.data) regions::subtractBox(&reg, &reg, what.extents);
    else regions::subtract(&reg, &reg, &what);
}

// result := a ∩ b; a single box on either side is cut out band by band.
inline void intersectInto(RegionRec &result, const RegionRec &a, const RegionRec &b) {
    if (!a.data) regions::intersectBox(&result, &b, a.extents);
    else if (!b.data) regions::intersectBox(&result, &a, b.extents);
    else regions::intersect(&result, &a, &b);
}

// Empty and one-box regions (most of those made here) hold no storage:
// made, tested and dropped inline, on the representation regions.h keeps.
class Region {
public:
    Region() : rec_{BoxRec{0, 0, 0, 0}, &miEmptyData} {}
    explicit Region(const BoxRec &box) { regions::init(&rec_, &box); }
    explicit Region(const RegionRec &src) : Region() { regions::copy(&rec_, &src); }
    Region(const Region &other) : Region(other.rec_) {}
    Region(Region &&other) noexcept : Region() { std::swap(rec_, other.rec_); }
    Region &operator=(Region other) noexcept {
        std::swap(rec_, other.rec_);
        return *this;
    }
    ~Region() {
        if (rec_.data && rec_.data->size) regions::uninit(&rec_);
    }

    Region &intersect(const RegionRec &o) { return intersectInto(rec_, rec_, o), *this; }
    Region &unite(const RegionRec &o) { return regions::unite(&rec_, &rec_, &o), *this; }
    Region &subtract(const RegionRec &o) { return subtractFrom(rec_, o), *this; }
    Region &intersect(const Region &o) { return intersect(o.rec_); }
    Region &unite(const Region &o) { return unite(o.rec_); }
    Region &subtract(const Region &o) { return subtract(o.rec_); }
    Region &translate(int dx, int dy) { return regions::translate(&rec_, dx, dy), *this; }
    // a ∩ b without copying either first.
    static Region intersection(const RegionRec &a, const RegionRec &b) {
        Region r;
        intersectInto(r.rec_, a, b);
        return r;
    }

    bool empty() const {
        const BoxRec &e = rec_.extents;
        return (rec_.data && rec_.data->numRects == 0) || e.x1 >= e.x2 || e.y1 >= e.y2;
    }
    const BoxRec &extents() const { return rec_.extents; }
    std::span<const BoxRec> boxes() const { return regions::boxes(&rec_); }
    const RegionRec &rec() const { return rec_; }
    RegionPtr ptr() { return &rec_; }

private:
    RegionRec rec_;
};

// Boxes that share a pixel (empty boxes share none).
inline bool overlaps(const BoxRec &a, const BoxRec &b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2 && a.x1 < a.x2 && a.y1 < a.y2 &&
           b.x1 < b.x2 && b.y1 < b.y2;
}

// The part of reg within area; nothing to compute when their bounds do not
// meet.
inline Region partWithin(const RegionRec &reg, const RegionRec &area) {
    if (!overlaps(reg.extents, area.extents)) return Region();
    return Region::intersection(reg, area);
}

// Pixels the region covers (its boxes never overlap).
inline long long pixelCount(const RegionRec &reg) {
    long long n = 0;
    for (const BoxRec &b : regions::boxes(&reg)) n += static_cast<long long>(b.x2 - b.x1) * (b.y2 - b.y1);
    return n;
}

// Calls f(pixels) for each overlap of a box of reg with one of area (they
// never overlap each other) until f returns false.
template <class F>
void forEachOverlap(const RegionRec &reg, const RegionRec &area, F f) {
    if (!overlaps(reg.extents, area.extents)) return;
    const std::span<const BoxRec> within = regions::boxes(&area);
    const std::span<const BoxRec> all = regions::boxes(&reg);
    // Boxes go down the region in bands, so their bottoms never go up:
    // the first band that reaches area is found by halving (the root's
    // clipList can hold thousands of boxes).
    const auto first = std::partition_point(all.begin(), all.end(),
                                            [&](const BoxRec &b) { return b.y2 <= area.extents.y1; });
    for (const BoxRec &b : std::span(first, all.end())) {
        if (b.y1 >= area.extents.y2) break;
        for (const BoxRec &a : within) {
            const long w = long{std::min(a.x2, b.x2)} - std::max(a.x1, b.x1);
            const long h = long{std::min(a.y2, b.y2)} - std::max(a.y1, b.y1);
            if (w > 0 && h > 0 && !f(static_cast<long long>(w) * h)) return;
        }
    }
}

// Pixels of reg within area, counted without building their intersection.
inline long long pixelsWithin(const RegionRec &reg, const RegionRec &area) {
    long long n = 0;
    forEachOverlap(reg, area, [&n](long long pixels) { return n += pixels, true; });
    return n;
}

// reg has a pixel within area.
inline bool meetsWithin(const RegionRec &reg, const RegionRec &area) {
    bool any = false;
    forEachOverlap(reg, area, [&any](long long) { return any = true, false; });
    return any;
}

// Two regions cover the same pixels.  Their bounds or equal box lists
// settle it without computing anything.
inline bool sameArea(const RegionRec &a, const RegionRec &b) {
    const auto none = [](const RegionRec &r) {
        return (r.data && r.data->numRects == 0) || r.extents.x1 >= r.extents.x2 || r.extents.y1 >= r.extents.y2;
    };
    const bool noneA = none(a), noneB = none(b);
    if (noneA || noneB) return noneA == noneB;
    const BoxRec &ea = a.extents, &eb = b.extents;
    if (ea.x1 != eb.x1 || ea.y1 != eb.y1 || ea.x2 != eb.x2 || ea.y2 != eb.y2) return false;
    const std::span<const BoxRec> ba = regions::boxes(&a), bb = regions::boxes(&b);
    if (std::equal(ba.begin(), ba.end(), bb.begin(), bb.end(), [](const BoxRec &p, const BoxRec &q) {
            return p.x1 == q.x1 && p.y1 == q.y1 && p.x2 == q.x2 && p.y2 == q.y2;
        }))
        return true;
    return Region(a).subtract(b).empty() && Region(b).subtract(a).empty();
}

// Regions embedded in window records.
inline void initRecordRegion(RegionRec &reg) { regions::initEmpty(&reg); }
inline void setRecordRegion(RegionRec &reg, const Region &value) { regions::copy(&reg, &value.rec()); }
inline void releaseRecordRegion(RegionRec &reg) {
    regions::uninit(&reg);
    regions::initEmpty(&reg);
}

}  // namespace em8::server::dix
