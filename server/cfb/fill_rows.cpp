/*
 * Paints one clipped stretch of a raster row with a solid value, a tile or a stipple. The
 * factories capture the GC state and choose the route: at 8 bits per pixel the call operator goes
 * to fastRow, otherwise to referenceRow. The fast route reduces the raster op to and/xor masks
 * where the source is constant and rewrites eight pixels at a time. Both routes have to produce
 * the same pixels, so a change to one needs its counterpart in the other.
 */
#include "cfb/fill_rows.h"

namespace em8::cfb {
namespace {

// Eight pixels of a stipple row (bit k: pixel sx + k), wrapping at width.
uint8_t stippleBits(const uint8_t *row, int width, int sx) {
    if (width % 8 == 0) {
        // Needs 0 <= sx < width. With width 16 and sx 13, row[1] >> 5 supplies pixels 13 to 15 as
        // bits 0 to 2, and row[0] << 3 supplies pixels 0 to 4 as bits 3 to 7.
        const int byte = sx >> 3, shift = sx & 7;
        if (shift == 0) return row[byte];
        const int next = byte + 1 == width / 8 ? 0 : byte + 1;
        return uint8_t(row[byte] >> shift | row[next] << (8 - shift));
    }
    uint8_t bits = 0;
    // Other widths can wrap in mid-byte, even several times: width 3 from sx 2 reads pixels 2, 0,
    // 1, 2, 0, 1, 2, 0.
    for (int k = 0; k < 8; ++k, sx = sx + 1 == width ? 0 : sx + 1)
        bits = uint8_t(bits | ((row[sx >> 3] >> (sx & 7)) & 1) << k);
    return bits;
}

// Pixels filled through a pattern buffer at a time.
constexpr int kChunk = 256;

}  // namespace

RowFiller RowFiller::solid(const Raster &r, uint32_t andBits, uint32_t xorBits) {
    // The copy op and full planemask only satisfy the constructor; solid fills read and_ and xor_,
    // which already include both.
    RowFiller f(r, Kind::solid, GXcopy, ~0u);
    f.and_ = andBits, f.xor_ = xorBits;
    f.fast_ = r.bitsPerPixel == 8;
    return f;
}

RowFiller RowFiller::tiled(const Raster &r, GCPtr pGC, const TileLookup &tile) {
    RowFiller f(r, Kind::tile, pGC->alu, pGC->planemask);
    f.tile_ = tile;
    f.fast_ = r.bitsPerPixel == 8;
    return f;
}

RowFiller RowFiller::stippled(const Raster &r, GCPtr pGC, const StippleLookup &stipple,
                              bool opaque) {
    RowFiller f(r, Kind::stipple, pGC->alu, pGC->planemask);
    f.stipple_ = stipple;
    f.opaque_ = opaque;
    f.fg_ = pGC->fgPixel, f.bg_ = pGC->bgPixel;
    f.fast_ = r.bitsPerPixel == 8;
    return f;
}

void RowFiller::referenceRow(int x1, int x2, int y) const {
    switch (kind_) {
    case Kind::solid: {
        auto pixel = [this](int, int, uint8_t d) { return uint8_t((d & and_) ^ xor_); };
        rewriteRow(r_, x1, x2, y, pixel);
        return;
    }
    case Kind::tile: {
        auto pixel = [this](int x, int py, uint8_t d) {
            return blendPixel(alu_, planemask_, tile_.at(x, py), d);
        };
        rewriteRow(r_, x1, x2, y, pixel);
        return;
    }
    case Kind::stipple: {
        auto pixel = [this](int x, int py, uint8_t d) {
            if (stipple_.at(x, py)) return blendPixel(alu_, planemask_, fg_, d);
            // A clear bit in a transparent stipple returns the destination pixel as it was.
            return opaque_ ? blendPixel(alu_, planemask_, bg_, d) : d;
        };
        rewriteRow(r_, x1, x2, y, pixel);
        return;
    }
    }
}

void RowFiller::fastRow(int x1, int x2, int y) const {
    uint8_t *row = r_.row(y);
    switch (kind_) {
    case Kind::solid: {
        // No destination bit survives, so the row need not be read.
        if ((and_ & 0xff) == 0) {
            // A few pixels (1 x 1 rectangles, the ends of thin shapes) cost
            // less than a call of memset.
            if (x2 - x1 <= 4) {
                for (int x = x1; x < x2; ++x) row[x] = uint8_t(xor_);
                return;
            }
            std::memset(row + x1, uint8_t(xor_), std::size_t(x2 - x1));
            return;
        }
        const uint64_t a = byteWord(and_), x = byteWord(xor_);
        rewriteRowWords(row, x1, x2, [a, x](int, uint64_t d) { return (d & a) ^ x; });
        return;
    }
    case Kind::tile: tileRow(row, x1, x2, y); return;
    case Kind::stipple: stippleRow(row, x1, x2, y); return;
    }
}

void RowFiller::tileRow(uint8_t *row, int x1, int x2, int y) const {
    if (tile_.isPixel) {
        const uint64_t s = byteWord(tile_.pixel), a = rop_.andOf(s), x = rop_.xorOf(s);
        rewriteRowWords(row, x1, x2, [a, x](int, uint64_t d) { return (d & a) ^ x; });
        return;
    }
    const Raster &t = tile_.tile;
    const uint8_t *pattern = t.row(floorMod(y - tile_.oy, t.height));
    if (8 % t.width == 0) {
        // Every group of eight starts at the same phase of the pattern.
        uint8_t bytes[8];
        // Relies on groups starting where x is a multiple of 8, which widths 1, 2, 4 and 8 divide.
        // With width 4 and ox 1 the phase is 3, so x = 0 shows pattern[3] and x = 1 shows
        // pattern[0].
        const int phase = floorMod(-tile_.ox, t.width);
        for (int k = 0; k < 8; ++k) bytes[k] = pattern[(phase + k) % t.width];
        const uint64_t s = loadWord(bytes), a = rop_.andOf(s), x = rop_.xorOf(s);
        rewriteRowWords(row, x1, x2, [a, x](int, uint64_t d) { return (d & a) ^ x; });
        return;
    }
    const bool copy = rop_.isCopy();
    uint8_t chunk[kChunk];
    for (int x = x1; x < x2; x += kChunk) {
        const int n = std::min(kChunk, x2 - x);
        // Recomputed per chunk because 256 need not be a multiple of the width: with width 5 and
        // ox 0, a chunk at x = 256 starts at phase 1.
        const int phase = floorMod(x - tile_.ox, t.width);
        repeatInto(copy ? row + x : chunk, n, pattern, t.width, phase);
        if (!copy) mergeRow(row + x, chunk, n, rop_);
    }
}

void RowFiller::stippleRow(uint8_t *row, int x1, int x2, int y) const {
    const uint64_t fg = byteWord(fg_);
    if (stipple_.allOnes) {
        const uint64_t a = rop_.andOf(fg), x = rop_.xorOf(fg);
        rewriteRowWords(row, x1, x2, [a, x](int, uint64_t d) { return (d & a) ^ x; });
        return;
    }
    const Raster &s = stipple_.bits;
    const uint8_t *bits = s.row(floorMod(y - stipple_.oy, s.height));
    const int width = s.width, ox = stipple_.ox;
    if (opaque_) {
        const uint64_t bg = byteWord(bg_);
        rewriteRowWords(row, x1, x2, [&](int g, uint64_t d) {
            // floorMod keeps the start column in range left of the origin too: g - ox = -3 with
            // width 16 gives 13.
            const uint64_t m = bitsToBytes(stippleBits(bits, width, floorMod(g - ox, width)));
            return rop_((fg & m) | (bg & ~m), d);
        });
        return;
    }
    const uint64_t a = rop_.andOf(fg), x = rop_.xorOf(fg);
    rewriteRowWords(row, x1, x2, [&](int g, uint64_t d) {
        const uint64_t m = bitsToBytes(stippleBits(bits, width, floorMod(g - ox, width)));
        // Where m is zero the and mask becomes all ones and the xor mask zero, so those bytes keep
        // d.
        return (d & (a | ~m)) ^ (x & m);
    });
}

}  // namespace em8::cfb
