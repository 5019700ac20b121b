/*
 * Generates the inputs the translators run on: a list of cases built once on first use, and for a
 * chosen case a frame of pixels and a colour table. Rectangles are in the case, pixel data in the
 * frame, so both are needed to translate anything. Constant seeds make repeated runs work on the
 * same data.
 */
#include "translate_cases.h"

#include <random>

namespace em8::bench {

std::int64_t TranslateCase::pixels() const {
    std::int64_t n = 0;
    // Overlapping rectangles count once each, since a run translates the shared pixels again for
    // every one.
    for (const Rect &r : rects) n += std::int64_t{r.width} * r.height;
    return n;
}

namespace {

TranslateCase oneArea(std::string name, int width, int height) {
    return {std::move(name), width, height, {{0, 0, width, height}}};
}

TranslateCase tiles(std::string name, int area, int tile) {
    TranslateCase c{std::move(name), area, area, {}};
    // The area must be a multiple of the tile side, or the last tiles would reach past the frame:
    // 256 / 8 gives 32 a side.
    for (int y = 0; y < area; y += tile)
        for (int x = 0; x < area; x += tile) c.rects.push_back({x, y, tile, tile});
    return c;
}

TranslateCase randomRects(std::string name, int width, int height, int count, int maxSide) {
    TranslateCase c{std::move(name), width, height, {}};
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> side(1, maxSide);
    for (int i = 0; i < count; ++i) {
        const int w = side(rng), h = side(rng);
        // Drawing the size first bounds the position: 100 wide in 1024 leaves x at most 924.
        // maxSide must not exceed either dimension.
        const int x = std::uniform_int_distribution<int>(0, width - w)(rng);
        const int y = std::uniform_int_distribution<int>(0, height - h)(rng);
        c.rects.push_back({x, y, w, h});
    }
    return c;
}

}  // namespace

const std::vector<TranslateCase> &translateCases() {
    // Static, so pointers and references to a case stay valid while translators hold them.
    static const std::vector<TranslateCase> cases = {
        oneArea("L1_row_256px", 256, 1),          // 256 B in, 1 KiB out
        oneArea("L2_row_4096px", 4096, 1),        // 4 KiB in, 16 KiB out
        oneArea("screen_640x480", 640, 480),      // 300 KiB in, 1.2 MiB out
        oneArea("memory_2048x2048", 2048, 2048),  // 4 MiB in, 16 MiB out
        tiles("small_tiles_8x8", 256, 8),         // 1024 tiles of 64 pixels
        randomRects("random_rects_500", 1024, 768, 500, 100),
    };
    return cases;
}

const TranslateCase *findTranslateCase(const std::string &name) {
    for (const TranslateCase &c : translateCases())
        if (c.name == name) return &c;
    return nullptr;
}

Frame makeFrame(const TranslateCase &c) {
    // The stride rounds up to a multiple of four bytes, as pixman requires: width 5 gives 8.
    Frame f{c.width, c.height, (c.width + 3) & ~3, {}, {}};
    std::mt19937 rng(777);
    f.src.resize(static_cast<std::size_t>(f.srcStride) * static_cast<std::size_t>(c.height));
    for (std::uint8_t &p : f.src) p = static_cast<std::uint8_t>(rng());
    f.table.resize(256);
    for (std::uint32_t &t : f.table) t = rng() & 0x00ffffffu;
    return f;
}

}  // namespace em8::bench
