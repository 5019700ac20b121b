// Building the translation table from a window's colormap: the exact words
// of each cell, the indexed and the decomposed builds, and which entries a
// build leaves alone.
#include <gtest/gtest.h>

#include <array>

#include "support/module_fixture.h"

namespace em8::test {
namespace {

constexpr uint32_t kUnwritten = 0xa5a5a5a5u;

class ColormapTable : public ModuleFixture {
protected:
    void fillTable(uint32_t word) { std::fill(std::begin(lookup), std::end(lookup), word); }
    // Validates the table for a new window showing the colormap.
    WindowPtr showColormap(HandColormap &cmap) {
        WindowPtr pWin = mappedWindow(0, 0, 8, 8, cmap.id());
        EXPECT_NE(pWin, nullptr);
        em8to24LookupColor(&pWin->drawable, nullptr, 0);
        return pWin;
    }
};

TEST_F(ColormapTable, IndexedCellsGiveTheHighByteOfEachComponent) {
    struct Case {
        uint16_t r, g, b;
        bool shared;
        uint32_t word;
    };
    const std::array<Case, 5> cases{{
        {0xffff, 0x8000, 0x0000, false, 0x000080ffu},
        {0x1234, 0xabcd, 0x00ff, false, 0x0000ab12u},
        {0x00ff, 0x01ff, 0x80ff, false, 0x00800100u},  // low bytes never carry
        {0x0000, 0x0000, 0xffff, true, 0x00ff0000u},   // components from the shared records
        {0xffff, 0xffff, 0xffff, false, 0x00ffffffu},  // top byte stays zero
    }};
    HandColormap cmap(screen(), PseudoColor, 256);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        if (c.shared)
            cmap.setSharedCell(static_cast<int>(i), c.r, c.g, c.b);
        else
            cmap.setCell(static_cast<int>(i), c.r, c.g, c.b);
    }
    fillTable(kUnwritten);
    WindowPtr pWin = showColormap(cmap);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lookup[i], cases[i].word) << "cell " << i;
    EXPECT_EQ(lookup[200], 0u) << "cells past the given ones are zero, and written";
    EXPECT_EQ(pLastMap, cmap.map());
    EXPECT_EQ(lastDrawableSerial, pWin->drawable.serialNumber);
}

// Every class but TrueColor and DirectColor is built as indexed.
TEST_F(ColormapTable, IndexedBuildCoversEveryNonDecomposedClass) {
    for (int cls : {StaticGray, GrayScale, StaticColor, PseudoColor}) {
        pLastMap = nullptr;
        HandColormap cmap(screen(), cls, 256);
        for (int i = 0; i < 256; ++i)
            cmap.setCell(i, static_cast<uint16_t>(i << 8), static_cast<uint16_t>((255 - i) << 8),
                         static_cast<uint16_t>(i * 0x0101));
        fillTable(kUnwritten);
        showColormap(cmap);
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(lookup[i], i | (255 - i) << 8 | i << 16) << "class " << cls << " pixel " << i;
    }
}

TEST_F(ColormapTable, SmallerIndexedColormapKeepsTheRestOfTheEarlierBuild) {
    HandColormap big(screen(), PseudoColor, 256);
    HandColormap small(screen(), PseudoColor, 16);
    for (int i = 0; i < 256; ++i) {
        big.setCell(i, 0x1100, 0x2200, static_cast<uint16_t>(i << 8));
        small.setCell(i, 0xff00, 0xff00, 0xff00);  // only the first 16 may show
    }
    showColormap(big);
    WindowPtr pWin = showColormap(small);
    for (uint32_t i = 0; i < 256; ++i)
        ASSERT_EQ(lookup[i], i < 16 ? 0x00ffffffu : (0x2211u | i << 16)) << "pixel " << i;
    EXPECT_EQ(pLastMap, small.map());
    EXPECT_EQ(lastDrawableSerial, pWin->drawable.serialNumber);
}

TEST_F(ColormapTable, ColormapWithoutCellsWritesNothingButIsClaimed) {
    for (int entries : {0, -3}) {
        HandColormap empty(screen(), PseudoColor, entries);
        empty.setCell(0, 0xffff, 0xffff, 0xffff);
        fillTable(kUnwritten);
        WindowPtr pWin = showColormap(empty);
        for (uint32_t word : lookup) ASSERT_EQ(word, kUnwritten) << "entries " << entries;
        EXPECT_EQ(pLastMap, empty.map());
        EXPECT_EQ(lastDrawableSerial, pWin->drawable.serialNumber);
    }
}

// Decomposed colormaps: each channel has its own cell array, indexed by
// that channel's field of the pixel.
struct DecomposedCase {
    const char *name;
    int c_class;
    int entries;
    uint32_t redMask, greenMask, blueMask;
    int offsetRed, offsetGreen, offsetBlue;
    // The field each channel takes its cell from, as the visual intends:
    // mask the low 8 bits, shift by the offset (or the pixel itself for a
    // full-size map).
    uint32_t effRed, effGreen, effBlue;
    int shRed, shGreen, shBlue;
};

// Test names show the case's name, not its bytes.
void PrintTo(const DecomposedCase &c, std::ostream *os) { *os << c.name; }

class DecomposedBuild : public ColormapTable,
                        public ::testing::WithParamInterface<DecomposedCase> {};

TEST_P(DecomposedBuild, EveryEntryFromItsChannelCells) {
    const DecomposedCase &c = GetParam();
    HandColormap cmap(screen(), c.c_class, c.entries);
    cmap.visual().redMask = c.redMask;
    cmap.visual().greenMask = c.greenMask;
    cmap.visual().blueMask = c.blueMask;
    cmap.visual().offsetRed = c.offsetRed;
    cmap.visual().offsetGreen = c.offsetGreen;
    cmap.visual().offsetBlue = c.offsetBlue;
    // Distinct components per cell and channel; a set fShared must be
    // ignored by this build.
    for (int i = 0; i < 256; ++i) {
        cmap.red(i).co.local = {static_cast<uint16_t>(i << 8 | 0x11), 0xeeee, 0xeeee};
        cmap.green(i).co.local = {0xeeee, static_cast<uint16_t>((255 - i) << 8 | 0x22), 0xeeee};
        cmap.blue(i).co.local = {0xeeee, 0xeeee, static_cast<uint16_t>((i ^ 0x5a) << 8 | 0x33)};
        cmap.red(i).fShared = cmap.green(i).fShared = cmap.blue(i).fShared = TRUE;
    }
    fillTable(kUnwritten);
    showColormap(cmap);
    for (uint32_t p = 0; p < 256; ++p) {
        const uint32_t r = (p & c.effRed) >> c.shRed;
        const uint32_t g = (p & c.effGreen) >> c.shGreen;
        const uint32_t b = (p & c.effBlue) >> c.shBlue;
        const uint32_t want = r | (255 - g) << 8 | (b ^ 0x5a) << 16;
        ASSERT_EQ(lookup[p], want) << c.name << ": pixel " << p;
    }
    EXPECT_EQ(pLastMap, cmap.map());
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, DecomposedBuild,
    ::testing::Values(
        // 3-3-2 TrueColor with 8 cells: all 256 entries are written.
        DecomposedCase{"TrueColor332", TrueColor, 8, 0x07, 0x38, 0xc0, 0, 3, 6, 0x07, 0x38, 0xc0,
                       0, 3, 6},
        // Red in the high bits: each field is masked before it is shifted.
        DecomposedCase{"TrueColorBGR233", TrueColor, 8, 0xe0, 0x1c, 0x03, 5, 2, 0, 0xe0, 0x1c,
                       0x03, 5, 2, 0},
        // 16-bit masks: only their low 8 bits select anything.
        DecomposedCase{"DirectColor565", DirectColor, 64, 0xf800, 0x07e0, 0x001f, 11, 5, 0, 0x00,
                       0xe0, 0x1f, 11, 5, 0},
        // Offsets are taken modulo 32.
        DecomposedCase{"OffsetsModulo32", TrueColor, 8, 0x07, 0x38, 0xc0, 32, 35, 38, 0x07, 0x38,
                       0xc0, 0, 3, 6},
        // At 256 cells the masks and offsets are ignored.
        DecomposedCase{"DirectColorFull", DirectColor, 256, 0x07, 0x38, 0xc0, 0, 3, 6, 0xff, 0xff,
                       0xff, 0, 0, 0},
        DecomposedCase{"TrueColorOver256", TrueColor, 300, 0x01, 0x02, 0x04, 0, 1, 2, 0xff, 0xff,
                       0xff, 0, 0, 0}),
    [](const ::testing::TestParamInfo<DecomposedCase> &param) { return param.param.name; });

TEST_F(ColormapTable, TrueColorWorkedExample) {
    HandColormap cmap(screen(), TrueColor, 8);
    cmap.visual().redMask = 0x07;
    cmap.visual().greenMask = 0x38;
    cmap.visual().blueMask = 0xc0;
    cmap.visual().offsetRed = 0;
    cmap.visual().offsetGreen = 3;
    cmap.visual().offsetBlue = 6;
    cmap.red(5).co.local.red = 0xa000;
    cmap.green(2).co.local.green = 0x4000;
    cmap.blue(3).co.local.blue = 0xffff;
    showColormap(cmap);
    EXPECT_EQ(lookup[0xd5], 0x00ff40a0u);
}

// The class comes from the colormap record, not from its visual.
TEST_F(ColormapTable, ClassIsTakenFromTheColormap) {
    HandColormap cmap(screen(), PseudoColor, 256);
    cmap.visual().c_class = TrueColor;
    cmap.setCell(7, 0x7000, 0x0000, 0x0000);
    cmap.green(7).co.local.green = 0xff00;  // would show in a decomposed build
    showColormap(cmap);
    EXPECT_EQ(lookup[7], 0x70u);
}

}  // namespace
}  // namespace em8::test
