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

class Region {
public:
    Region() { regions::initEmpty(&rec_); }
    explicit Region(const BoxRec &box) { regions::init(&rec_, &box); }
    explicit Region(const RegionRec &src) : Region() { regions::copy(&rec_, &src); }
    Region(const Region &other) : Region(other.rec_) {}
    Region(Region &&other) noexcept : Region() { std::swap(rec_, other.rec_); }
    Region &operator=(Region other) noexcept {
        std::swap(rec_, other.rec_);
        return *this;
    }
    ~Region() { regions::uninit(&rec_); }

    Region &intersect(const RegionRec &o) { return regions::intersect(&rec_, &rec_, &o), *this; }
    Region &unite(const RegionRec &o) { return regions::unite(&rec_, &rec_, &o), *this; }
    Region &subtract(const RegionRec &o) { return regions::subtract(&rec_, &rec_, &o), *this; }
    Region &intersect(const Region &o) { return intersect(o.rec_); }
    Region &unite(const Region &o) { return unite(o.rec_); }
    Region &subtract(const Region &o) { return subtract(o.rec_); }
    Region &translate(int dx, int dy) { return regions::translate(&rec_, dx, dy), *this; }

    bool empty() const { return !regions::notEmpty(&rec_); }
    const BoxRec &extents() const { return rec_.extents; }
    std::span<const BoxRec> boxes() const { return regions::boxes(&rec_); }
    const RegionRec &rec() const { return rec_; }
    RegionPtr ptr() { return &rec_; }

private:
    RegionRec rec_{};
};

// Boxes that share a pixel (empty boxes share none).
inline bool overlaps(const BoxRec &a, const BoxRec &b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2 && a.x1 < a.x2 && a.y1 < a.y2 &&
           b.x1 < b.x2 && b.y1 < b.y2;
}

// Two regions cover the same pixels.
inline bool sameArea(const RegionRec &a, const RegionRec &b) {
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
