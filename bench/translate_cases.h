// The named cases of the translation benchmarks: a frame buffer of random
// 8-bit pixels, a random 256-entry table and the rectangles (frame-buffer
// coordinates) to translate, each rectangle into the same place of a
// 32-bit destination of the frame buffer's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace em8::bench {

struct Rect {
    int x, y, width, height;
};

struct TranslateCase {
    std::string name;
    int width, height;  // of the frame buffer and the destination
    std::vector<Rect> rects;

    std::int64_t pixels() const;
};

// L1- and L2-sized rows, a screen, a memory-sized area, small tiles and
// random rectangles.
const std::vector<TranslateCase> &translateCases();
const TranslateCase *findTranslateCase(const std::string &name);

// The data every implementation of a case works on.
struct Frame {
    int width, height;
    int srcStride;  // bytes per row
    std::vector<std::uint8_t> src;
    std::vector<std::uint32_t> table;  // target pixels: red bits 0-7, green 8-15, blue 16-23
};

// Deterministic: the same case always gets the same pixels and table.
Frame makeFrame(const TranslateCase &c);

}  // namespace em8::bench
