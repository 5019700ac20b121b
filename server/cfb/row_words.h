// Eight 8-bit pixels at a time: the raster functions work bit by bit, so
// one 64-bit word carries eight pixels through them at once.  Words are
// loaded and stored with memcpy (any alignment) and patterns are built from
// bytes, so byte k of a word is always the pixel at offset k.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cfb/cfb_internal.h"

namespace em8::cfb {

inline uint64_t byteWord(uint32_t v) { return 0x0101010101010101ull * (v & 0xff); }

inline uint64_t loadWord(const uint8_t *p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
inline void storeWord(uint8_t *p, uint64_t w) { std::memcpy(p, &w, 8); }

// Eight pixels' worth of a pattern row whose width divides 8, starting at a
// multiple of 8.
inline uint64_t repeatedWord(const uint8_t *pattern, int width) {
    uint8_t bytes[8];
    for (int k = 0; k < 8; ++k) bytes[k] = pattern[k % width];
    return loadWord(bytes);
}

// Byte k of the result is 0xff where bit k of bits is set (least
// significant bit first, as the pixels of a depth-1 row).
inline uint64_t bitsToBytes(uint8_t bits) {
    static const auto table = [] {
        struct Table {
            uint64_t word[256];
        } t{};
        for (int b = 0; b < 256; ++b) {
            uint8_t bytes[8];
            for (int k = 0; k < 8; ++k) bytes[k] = (b >> k) & 1 ? 0xff : 0;
            t.word[b] = loadWord(bytes);
        }
        return t;
    }();
    return table.word[bits];
}

// A raster function and plane mask as d' = (d & and(s)) ^ xor(s), where
// and(s) = (s & andS) ^ andC and xor(s) = (s & xorS) ^ xorC: for a fixed
// source each plane of the result is 0, 1, d or ~d, so two affine terms of
// the source describe any of the sixteen functions.  Planes outside the mask
// get and 1, xor 0.
class MergeRop {
public:
    MergeRop(int alu, uint32_t planemask) {
        uint32_t and0, xor0, and1, xor1;
        reduceRasterOp(alu, 0, planemask, &and0, &xor0);
        reduceRasterOp(alu, ~0u, planemask, &and1, &xor1);
        andC_ = byteWord(and0), andS_ = byteWord(and0 ^ and1);
        xorC_ = byteWord(xor0), xorS_ = byteWord(xor0 ^ xor1);
    }
    uint64_t andOf(uint64_t s) const { return (s & andS_) ^ andC_; }
    uint64_t xorOf(uint64_t s) const { return (s & xorS_) ^ xorC_; }
    uint64_t operator()(uint64_t s, uint64_t d) const { return (d & andOf(s)) ^ xorOf(s); }
    // The source replaces every pixel: a plain copy.
    bool isCopy() const { return andS_ == 0 && andC_ == 0 && xorS_ == ~0ull && xorC_ == 0; }

private:
    uint64_t andS_, andC_, xorS_, xorC_;
};

// Rewrites pixels x1 .. x2-1 (x1 >= 0) of an 8-bit row in groups of eight
// that start at multiples of 8: word(g, old) gives the new value of the
// group at g.  A group cut by either end goes through a copy, and only
// its pixels inside the range are written back.
template <class Word>
void rewriteRowWords(uint8_t *row, int x1, int x2, Word word) {
    if (x1 >= x2) return;
    auto partial = [&](int g, int lo, int hi) {
        uint8_t bytes[8] = {};
        std::memcpy(bytes + (lo - g), row + lo, std::size_t(hi - lo));
        storeWord(bytes, word(g, loadWord(bytes)));
        std::memcpy(row + lo, bytes + (lo - g), std::size_t(hi - lo));
    };
    int g = x1 & ~7;
    if (g < x1 || x2 - g < 8) {
        const int hi = x2 - g < 8 ? x2 : g + 8;
        partial(g, x1, hi);
        g += 8;
    }
    for (; g + 8 <= x2; g += 8) storeWord(row + g, word(g, loadWord(row + g)));
    if (g < x2) partial(g, g, x2);
}

// Writes n pixels of a pattern row width pixels wide, starting at its
// pixel phase (0 <= phase < width): whole runs of the row at a time.
inline void repeatInto(uint8_t *dst, int n, const uint8_t *pattern, int width, int phase) {
    while (n > 0) {
        const int run = std::min(width - phase, n);
        std::memcpy(dst, pattern + phase, std::size_t(run));
        dst += run, n -= run, phase = 0;
    }
}

// dst[i] = rop(src[i], dst[i]) for i < n.  The two may overlap (a copy
// within one row): the pixels are visited in the direction that reads
// every source pixel before it is written.
inline void mergeRow(uint8_t *dst, const uint8_t *src, int n, const MergeRop &rop) {
    if (n <= 0) return;
    if (rop.isCopy()) {
        std::memmove(dst, src, std::size_t(n));
        return;
    }
    auto bytes = [&](int lo, int hi) {  // a short run, one word through a copy
        uint8_t s[8] = {}, d[8] = {};
        std::memcpy(s, src + lo, std::size_t(hi - lo));
        std::memcpy(d, dst + lo, std::size_t(hi - lo));
        storeWord(d, rop(loadWord(s), loadWord(d)));
        std::memcpy(dst + lo, d, std::size_t(hi - lo));
    };
    const int tail = n % 8;
    if (src < dst && src + n > dst) {
        for (int i = n - 8; i >= 0; i -= 8) storeWord(dst + i, rop(loadWord(src + i), loadWord(dst + i)));
        if (tail) bytes(0, tail);
        return;
    }
    int i = 0;
    for (; i + 8 <= n; i += 8) storeWord(dst + i, rop(loadWord(src + i), loadWord(dst + i)));
    if (tail) bytes(i, n);
}

}  // namespace em8::cfb
