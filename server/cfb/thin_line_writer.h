// Thin lines written straight into an 8-bit raster, one clip rectangle at a
// time.  A segment's pixels are those of the thin-line rule (every column of
// the major axis, the minor coordinate of the true line rounded, halves
// towards the end point): the pixel at step s from the start has minor
// offset floor((2 N s + D) / 2D), N and D the minor and major extents.  Where
// a rectangle cuts the segment the walk starts at the first step inside it
// with that term's quotient and remainder computed exactly, so a clipped
// line lays down the very pixels of the unclipped one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "cfb/raster.h"

namespace em8::cfb {

// A solid raster op reduced to dst = (dst & and) ^ xor, as validation left
// it for the GC's pixel; kind picks the cheapest loop that computes it.
struct PixelOp {
    enum class Kind { copy, xorOnly, general };
    Kind kind = Kind::copy;
    uint8_t andBits = 0, xorBits = 0;

    static PixelOp reduced(int rop, uint32_t andBits, uint32_t xorBits) {
        const Kind k = rop == GXcopy ? Kind::copy : rop == GXxor ? Kind::xorOnly : Kind::general;
        return {k, uint8_t(andBits), uint8_t(xorBits)};
    }
};

// One segment, start (ax, ay) to end (bx, by), in raster coordinates.
class ThinSegment {
public:
    ThinSegment(long ax, long ay, long bx, long by) {
        const long dx = bx - ax, dy = by - ay;
        xMajor_ = std::labs(dx) >= std::labs(dy);
        major0_ = xMajor_ ? ax : ay;
        minor0_ = xMajor_ ? ay : ax;
        const long dMajor = xMajor_ ? dx : dy, dMinor = xMajor_ ? dy : dx;
        majorDir_ = dMajor < 0 ? -1 : 1;
        minorDir_ = dMinor < 0 ? -1 : 1;
        d_ = std::labs(dMajor);
        n_ = std::labs(dMinor);
        lo_ = {std::min(ax, bx), std::min(ay, by)};
        hi_ = {std::max(ax, bx), std::max(ay, by)};
    }
    // Pixel steps from start to end.
    long steps() const { return d_; }

    // Draws steps first .. last (0 <= first, last <= steps()) that fall in
    // the clip and the raster: run(cursor, s0, s1) is called for each
    // stretch s0 .. s1 inside one rectangle, in rectangle order, with a
    // cursor standing on step s0.
    template <class Run>
    void clipped(const Raster &r, RegionPtr clip, long first, long last, Run run) const;

    // Whether the whole segment lies in the box x1 <= x < x2, y1 <= y < y2.
    bool within(long x1, long y1, long x2, long y2) const {
        return lo_.x >= x1 && hi_.x < x2 && lo_.y >= y1 && hi_.y < y2;
    }

    class Cursor;
    // A cursor standing on step s (0 <= s <= steps()), which must be a
    // pixel of the raster.
    Cursor cursorAt(const Raster &r, long s) const;

    // A walk along the segment's pixels inside one rectangle.
    class Cursor {
    public:
        // Applies op to the next n pixels, advancing past them.
        // The walk runs on local copies: a store through a byte pointer
        // could alias the members, which would be reloaded every pixel.
        template <class Op>
        void draw(long n, Op op) {
            uint8_t *p = p_;
            long rem = rem_;
            const long twoN = twoN_, twoD = twoD_;
            const std::ptrdiff_t major = majorStep_, minor = minorStep_;
            // The minor step is taken without a branch: on lines of most
            // slopes it comes at no pattern a predictor could learn.
            for (; n > 0; --n) {
                op(*p);
                p += major;
                rem += twoN;
                const bool carry = rem >= twoD;
                rem -= carry ? twoD : 0;
                p += carry ? minor : 0;
            }
            p_ = p, rem_ = rem;
        }
        void skip(long n) {
            draw(n, [](uint8_t &) {});
        }

    private:
        friend class ThinSegment;
        uint8_t *p_;
        std::ptrdiff_t majorStep_, minorStep_;
        long rem_, twoN_, twoD_;
    };

private:
    struct Corner {
        long x, y;
    };
    // Steps whose minor coordinate lies in [lo, hi), within [s0, s1].
    void minorRange(long lo, long hi, long &s0, long &s1) const;

    bool xMajor_;
    long major0_, minor0_, majorDir_, minorDir_, d_, n_;
    Corner lo_, hi_;
};

namespace detail {
inline long ceilDiv(long a, long b) {  // b > 0
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}
}  // namespace detail

inline void ThinSegment::minorRange(long lo, long hi, long &s0, long &s1) const {
    // The minor offset q(s) = floor((2Ns + D) / 2D) never decreases; the
    // offsets the rectangle allows are [k1, k2].
    const long k1 = minorDir_ > 0 ? lo - minor0_ : minor0_ - (hi - 1);
    const long k2 = minorDir_ > 0 ? hi - 1 - minor0_ : minor0_ - lo;
    if (n_ == 0) {
        if (k1 > 0 || k2 < 0) s0 = 1, s1 = 0;
        return;
    }
    // q(s) >= k  <=>  s >= ceil((2Dk - D) / 2N);
    // q(s) <= k  <=>  s <= ceil((2Dk + D) / 2N) - 1.
    s0 = std::max(s0, detail::ceilDiv(2 * d_ * k1 - d_, 2 * n_));
    s1 = std::min(s1, detail::ceilDiv(2 * d_ * k2 + d_, 2 * n_) - 1);
}

template <class Run>
void ThinSegment::clipped(const Raster &r, RegionPtr clip, long first, long last,
                          Run run) const {
    if (!clip || !r.bits || first > last) return;
    const BoxRec *boxes = REGION_RECTS(clip);
    const int nboxes = REGION_NUM_RECTS(clip);
    for (int b = 0; b < nboxes; ++b) {
        const BoxRec &box = boxes[b];
        if (box.y2 <= lo_.y) continue;
        if (box.y1 > hi_.y) break;  // boxes are sorted by band
        const long x1 = std::max<long>(box.x1, 0), x2 = std::min<long>(box.x2, r.width);
        const long y1 = std::max<long>(box.y1, 0), y2 = std::min<long>(box.y2, r.height);
        if (x1 > hi_.x || x2 <= lo_.x || x1 >= x2 || y1 >= y2) continue;
        long s0 = first, s1 = last;
        if (!within(x1, y1, x2, y2)) {
            const long majLo = xMajor_ ? x1 : y1, majHi = xMajor_ ? x2 : y2;
            if (majorDir_ > 0)
                s0 = std::max(s0, majLo - major0_), s1 = std::min(s1, majHi - 1 - major0_);
            else
                s0 = std::max(s0, major0_ - (majHi - 1)), s1 = std::min(s1, major0_ - majLo);
            if (s0 > s1) continue;
            minorRange(xMajor_ ? y1 : x1, xMajor_ ? y2 : x2, s0, s1);
            if (s0 > s1) continue;
        }
        Cursor c = cursorAt(r, s0);
        run(c, s0, s1);
    }
}

inline ThinSegment::Cursor ThinSegment::cursorAt(const Raster &r, long s) const {
    Cursor c;
    long q = 0;
    c.twoN_ = 2 * n_, c.twoD_ = 2 * d_, c.rem_ = d_;  // the terms at step 0
    if (d_ == 0) {
        c.twoD_ = 1;  // a single point: never steps
    } else if (s > 0) {
        const long num = 2 * n_ * s + d_;
        q = num / c.twoD_, c.rem_ = num % c.twoD_;
    }
    const long major = major0_ + majorDir_ * s, minor = minor0_ + minorDir_ * q;
    const long x = xMajor_ ? major : minor, y = xMajor_ ? minor : major;
    c.p_ = r.row(int(y)) + x;
    c.majorStep_ = xMajor_ ? majorDir_ : majorDir_ * r.stride;
    c.minorStep_ = xMajor_ ? minorDir_ * r.stride : minorDir_;
    return c;
}

// Calls f(pixel) with the function of the reduced op spelt out for its
// kind, so that loops over pixels are compiled once for each.
template <class F>
void withPixelOp(const PixelOp &op, F f) {
    const uint8_t a = op.andBits, x = op.xorBits;
    switch (op.kind) {
    case PixelOp::Kind::copy: f([x](uint8_t &d) { d = x; }); break;
    case PixelOp::Kind::xorOnly: f([x](uint8_t &d) { d ^= x; }); break;
    case PixelOp::Kind::general: f([a, x](uint8_t &d) { d = uint8_t((d & a) ^ x); }); break;
    }
}

// Applies a reduced op to the next n pixels of a cursor.
inline void drawPixels(ThinSegment::Cursor &c, long n, const PixelOp &op) {
    withPixelOp(op, [&](auto pixel) { c.draw(n, pixel); });
}

}  // namespace em8::cfb
