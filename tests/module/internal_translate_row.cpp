// The fast per-pixel loop against the plain one, pixel for pixel, over
// random widths, strides and offsets, with guard words around every row.
//
// Cases are seeded by their number; EM8_SEED=<n> reruns case n alone and
// prints what it drew.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "support/seeds.h"
#include "translate/translate.h"

namespace em8::test {
namespace {

constexpr uint32_t kGuard = 0xdeadbeefu;
constexpr int kGuardWords = 4;

struct RowCase {
    int width;
    int srcOffset;  // bytes into the source block: any alignment
    int dstOffset;  // words into the destination block
};

// Widths cluster where unrolled loops go wrong: around multiples of 8,
// tiny rows, and long rows.
int randomWidth(std::mt19937 &rng) {
    switch (rng() % 4) {
    case 0: return static_cast<int>(rng() % 17);
    case 1: return static_cast<int>(8 * (1 + rng() % 64) + static_cast<int>(rng() % 3) - 1);
    default: return static_cast<int>(rng() % 5001);
    }
}

std::vector<uint32_t> randomTable(std::mt19937 &rng) {
    std::vector<uint32_t> table(256);
    for (uint32_t &word : table) word = static_cast<uint32_t>(rng());
    return table;
}

// Translates the rows of a w × h rectangle at (x, y) of a frame buffer
// with the given stride through one loop; the destination rows are packed
// with guard words between them.
std::vector<uint32_t> translateRect(void (*loop)(const uint8_t *, uint32_t *, int,
                                                 const uint32_t *),
                                    const std::vector<uint8_t> &fb, int stride, int x, int y,
                                    int w, int h, const uint32_t *table) {
    const std::size_t rowWords = static_cast<std::size_t>(w) + kGuardWords;
    std::vector<uint32_t> out(kGuardWords + rowWords * static_cast<std::size_t>(h), kGuard);
    for (int row = 0; row < h; ++row)
        loop(fb.data() + static_cast<std::size_t>(y + row) * stride + x,
             out.data() + kGuardWords + rowWords * static_cast<std::size_t>(row), w, table);
    return out;
}

void checkRowCase(unsigned seed, bool verbose) {
    std::mt19937 rng(seed);
    const std::vector<uint32_t> table = randomTable(rng);
    const RowCase c{randomWidth(rng), static_cast<int>(rng() % 16), static_cast<int>(rng() % 4)};
    if (verbose)
        std::printf("case %u: width %d, source offset %d, destination offset %d\n", seed, c.width,
                    c.srcOffset, c.dstOffset);

    std::vector<uint8_t> src(static_cast<std::size_t>(c.srcOffset + c.width) + 1);
    for (uint8_t &b : src) b = static_cast<uint8_t>(rng());
    const std::size_t dstWords = static_cast<std::size_t>(c.dstOffset + c.width + kGuardWords);
    std::vector<uint32_t> fast(dstWords, kGuard), reference(dstWords, kGuard);

    translateRow(src.data() + c.srcOffset, fast.data() + c.dstOffset, c.width, table.data());
    translateRowReference(src.data() + c.srcOffset, reference.data() + c.dstOffset, c.width,
                          table.data());

    // The model: one table word for every byte, nothing outside the row.
    for (std::size_t i = 0; i < dstWords; ++i) {
        const long pixel = static_cast<long>(i) - c.dstOffset;
        const uint32_t want = pixel >= 0 && pixel < c.width
                                  ? table[src[static_cast<std::size_t>(c.srcOffset + pixel)]]
                                  : kGuard;
        ASSERT_EQ(reference[i], want) << "reference loop, case " << seed << ", word " << i;
        ASSERT_EQ(fast[i], want) << "fast loop, case " << seed << ", word " << i;
    }
}

void checkRectCase(unsigned seed, bool verbose) {
    std::mt19937 rng(seed);
    const std::vector<uint32_t> table = randomTable(rng);
    const int w = randomWidth(rng) % 700;
    const int x = static_cast<int>(rng() % 33);
    const int h = 1 + static_cast<int>(rng() % 6);
    const int y = static_cast<int>(rng() % 4);
    const int stride = x + w + static_cast<int>(rng() % 40);  // rows may be longer than used
    if (verbose)
        std::printf("case %u: %dx%d at (%d, %d), stride %d\n", seed, w, h, x, y, stride);

    std::vector<uint8_t> fb(static_cast<std::size_t>(stride) * (y + h) + 1);
    for (uint8_t &b : fb) b = static_cast<uint8_t>(rng());

    const auto fast = translateRect(translateRow, fb, stride, x, y, w, h, table.data());
    const auto reference = translateRect(translateRowReference, fb, stride, x, y, w, h, table.data());
    ASSERT_EQ(fast, reference) << "case " << seed;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const std::size_t at = kGuardWords + (static_cast<std::size_t>(w) + kGuardWords) * row +
                                   static_cast<std::size_t>(col);
            ASSERT_EQ(fast[at], table[fb[static_cast<std::size_t>(y + row) * stride + x + col]])
                << "case " << seed << " at (" << col << ", " << row << ")";
        }
}

TEST(TranslateRow, MatchesReferenceOverRandomRows) {
    const SeedPlan plan = seedPlan(2000);
    for (uint32_t seed : plan.seeds) {
        checkRowCase(seed, plan.verbose);
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(TranslateRow, MatchesReferenceOverRandomRectanglesWithStride) {
    const SeedPlan plan = seedPlan(300);
    for (uint32_t seed : plan.seeds) {
        checkRectCase(seed, plan.verbose);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Every width up to a few unrolled rounds, every byte value: the edges
// where the unrolled part hands over to the tail.
TEST(TranslateRow, EveryShortWidthAndEveryByteValue) {
    std::vector<uint32_t> table(256);
    for (uint32_t i = 0; i < 256; ++i) table[i] = 0x01000000u * (i & 7) + i * 0x010101u;
    std::vector<uint8_t> src(256);
    for (int i = 0; i < 256; ++i) src[static_cast<std::size_t>(i)] = static_cast<uint8_t>(255 - i);
    for (int width = 0; width <= 40; ++width) {
        std::vector<uint32_t> dst(static_cast<std::size_t>(width) + 1, kGuard);
        translateRow(src.data() + 3, dst.data(), width, table.data());
        for (int i = 0; i < width; ++i) ASSERT_EQ(dst[static_cast<std::size_t>(i)], table[src[static_cast<std::size_t>(i + 3)]]) << width;
        ASSERT_EQ(dst.back(), kGuard) << "width " << width << " wrote past its end";
    }
    std::vector<uint32_t> all(256);
    translateRow(src.data(), all.data(), 256, table.data());
    for (int i = 0; i < 256; ++i) ASSERT_EQ(all[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(255 - i)]);
}

}  // namespace
}  // namespace em8::test
