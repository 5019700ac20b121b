// An independent per-pixel model of what the 8-bit renderer must leave in a
// drawable: raster functions from their truth tables, plane masks, tile and
// stipple lookup, clip membership.  Written without looking at how the
// renderer computes anything, so that tests can compare against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/services.h"

namespace em8::test {

// The raster function as the protocol defines it: bit i of the result is
// bit ((src_i << 1) | dst_i) of the truth table, numbered 3 (src 1, dst 1)
// ... 0 (src 0, dst 0) reversed: GXand = 0x1 sets only (1, 1).
uint32_t modelAlu(int alu, uint32_t src, uint32_t dst);
// The raster function on the planes of the mask; the others keep dst.
uint8_t modelBlend(int alu, uint32_t planemask, uint32_t src, uint8_t dst);

// A row-major copy of a depth-8 area (a pixmap, or the frame buffer in
// screen coordinates).
struct Image8 {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    Image8() = default;
    Image8(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    uint8_t &at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
    uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool operator==(const Image8 &) const = default;
};

// Reads a depth-8 pixmap, or (for the frame buffer) the screen pixmap.
Image8 readPixmap(PixmapPtr pPix);
// Writes an image into a depth-8 pixmap of the same size.
void writePixmap(PixmapPtr pPix, const Image8 &img);
// A deterministic pseudo-random image.
Image8 noiseImage(int w, int h, uint32_t seed);

// A depth-1 pattern: 1 bits.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;  // one byte a pixel, 0 or 1
    bool at(int x, int y) const { return bits[std::size_t(y) * width + x] != 0; }
};
Bitmap readBitmap(PixmapPtr pPix);
void writeBitmap(PixmapPtr pPix, const Bitmap &bm);
Bitmap noiseBitmap(int w, int h, uint32_t seed);

// Pattern lookups anchored at (ox, oy): the pattern's (0, 0) lies there.
uint8_t tileAt(const Image8 &tile, int ox, int oy, int x, int y);
bool stippleAt(const Bitmap &stipple, int ox, int oy, int x, int y);

// A clip as a list of rectangles (any order, may overlap): a pixel is
// inside when some rectangle holds it.
struct ClipModel {
    std::vector<BoxRec> boxes;
    bool contains(int x, int y) const;
};
ClipModel clipOf(const RegionRec *region);

// Describes the first difference between two images, or "" when equal.
std::string firstDifference(const Image8 &expected, const Image8 &actual);

// A small deterministic generator for test cases; EM8_SEED overrides the
// base seed so that one failing case can be rerun, EM8_VERBOSE prints.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9e3779b97f4a7c15ull + 1) {}
    uint32_t next();
    int range(int lo, int hi);  // inclusive
};
uint64_t baseSeed(uint64_t fallback);
bool verbose();

}  // namespace em8::test
