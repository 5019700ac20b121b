// Pattern copies: plain copies, widening by repetition, and rotation to a
// pattern origin, for depth-8 tiles and depth-1 stipples.
#include <gtest/gtest.h>

#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

class PatternPixmaps : public ServerFixture {};

TEST_F(PatternPixmaps, CopiesAreEqualAndIndependent) {
    PixmapPtr tile = makePixmap(7, 5);
    writePixmap(tile, noiseImage(7, 5, 1));
    PixmapPtr stipple = makePixmap(19, 3, 1);
    writeBitmap(stipple, noiseBitmap(19, 3, 2));
    PixmapPtr tileCopy = cfbCopyPixmap(tile);
    PixmapPtr stippleCopy = cfbCopyPixmap(stipple);
    ASSERT_NE(tileCopy, nullptr);
    ASSERT_NE(stippleCopy, nullptr);
    // Separate pixel memory is what makes the copy independent: drawing into the original later,
    // or destroying it, does not reach the copy.
    EXPECT_NE(tileCopy->devPrivate, tile->devPrivate);
    EXPECT_EQ(readPixmap(tileCopy), readPixmap(tile));
    EXPECT_EQ(stippleCopy->drawable.depth, 1);
    EXPECT_EQ(readBitmap(stippleCopy).bits, readBitmap(stipple).bits);
    for (PixmapPtr p : {tile, stipple, tileCopy, stippleCopy}) server::DestroyPixmap(p);
}

TEST_F(PatternPixmaps, PaddingRepeatsNarrowPowerOfTwoPatterns) {
    struct Case {
        // The padded width is 32 bits' worth of pixels: 32 at depth 1 and 4 at depth 8. Widths
        // that do not divide it, such as 3 or 12, must stay as they are, because repeating them
        // would break the pattern at the seam.
        int depth, width, padded;
    } const cases[] = {{1, 1, 32}, {1, 2, 32}, {1, 8, 32}, {1, 16, 32}, {1, 32, 32}, {1, 3, 3},
                       {1, 12, 12}, {8, 1, 4},  {8, 2, 4},  {8, 4, 4},   {8, 3, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " width " << c.width);
        PixmapPtr p = makePixmap(c.width, 3, c.depth);
        Image8 img;
        Bitmap bm;
        if (c.depth == 8) {
            img = noiseImage(c.width, 3, uint32_t(c.width));
            writePixmap(p, img);
        } else {
            bm = noiseBitmap(c.width, 3, uint32_t(c.width));
            writeBitmap(p, bm);
        }
        // Padding changes the pixmap in place, so the comparison relies on the noise kept from
        // before. A tile 2 wide becomes 4 wide, with columns 2 and 3 repeating columns 0 and 1.
        cfbPadPixmap(p);
        // This is an ASSERT because the loops below read up to the padded width and would leave
        // the image if the pixmap were narrower.
        ASSERT_EQ(p->drawable.width, c.padded);
        if (c.depth == 8) {
            const Image8 out = readPixmap(p);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < c.padded; ++x) ASSERT_EQ(out.at(x, y), img.at(x % c.width, y));
        } else {
            const Bitmap out = readBitmap(p);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < c.padded; ++x) ASSERT_EQ(out.at(x, y), bm.at(x % c.width, y));
        }
        server::DestroyPixmap(p);
    }
}

TEST_F(PatternPixmaps, RotationPutsThePatternOriginAtTheRotationPoint) {
    struct Case {
        // The held width is that of the pattern after padding: 4 for a tile 2 wide, but still 6
        // for one 6 wide. The rotations include negative ones and ones larger than the pattern,
        // such as -9 for a width of 8, which have to wrap.
        int depth, width, height, xrot, yrot, heldWidth;
    } const cases[] = {{8, 4, 3, 1, 2, 4},    {8, 2, 5, -3, 7, 4},  {8, 1, 2, 5, -1, 4},
                       {8, 6, 3, 4, 1, 6},    {1, 32, 4, 7, -2, 32}, {1, 8, 3, -9, 4, 32},
                       {1, 1, 1, 3, 3, 32},   {1, 5, 2, 2, 1, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << c.depth << " " << c.width << "x" << c.height
                                          << " rot " << c.xrot << "," << c.yrot);
        PixmapPtr src = makePixmap(c.width, c.height, c.depth);
        const Image8 img = noiseImage(c.width, c.height, uint32_t(c.width + c.xrot));
        const Bitmap bm = noiseBitmap(c.width, c.height, uint32_t(c.width + c.yrot));
        if (c.depth == 8)
            writePixmap(src, img);
        else
            writeBitmap(src, bm);
        // The pointer has to start as null, which tells the rotation that there is no held pixmap
        // yet; later calls look at what it points to.
        PixmapPtr rotated = nullptr;
        (c.depth == 8 ? cfbCopyRotatePixmap : mfbCopyRotatePixmap)(src, &rotated, c.xrot, c.yrot);
        ASSERT_NE(rotated, nullptr);
        ASSERT_EQ(rotated->drawable.width, c.heldWidth);
        ASSERT_EQ(rotated->drawable.height, c.height);
        // Held pixel (x, y) shows the pattern at (x - xrot, y - yrot).
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.heldWidth; ++x) {
                // With a width of 4 and a rotation of 1, held column 0 shows pattern column -1,
                // which wraps to 3.
                if (c.depth == 8)
                    ASSERT_EQ(readPixmap(rotated).at(x, y), tileAt(img, c.xrot, c.yrot, x, y)) << x << "," << y;
                else
                    ASSERT_EQ(readBitmap(rotated).at(x, y), stippleAt(bm, c.xrot, c.yrot, x, y)) << x << "," << y;
            }
        // A second rotation of the same pattern reuses the held pixmap.
        PixmapPtr first = rotated;
        (c.depth == 8 ? cfbCopyRotatePixmap : mfbCopyRotatePixmap)(src, &rotated, 0, 0);
        EXPECT_EQ(rotated, first);
        // Both rotations left the same pixmap behind, so it is destroyed once.
        server::DestroyPixmap(rotated);
        server::DestroyPixmap(src);
    }
}

// The held pixmap is replaced, and the old one released, when the pattern's
// size changes.
TEST_F(PatternPixmaps, RotationReplacesAHeldPixmapOfAnotherSize) {
    PixmapPtr small = makePixmap(2, 2);
    // Padding makes the small pattern 4 wide as well, so only the height, 2 against 6, tells the
    // two apart. A check of the width alone would keep the wrong pixmap.
    PixmapPtr tall = makePixmap(4, 6);
    PixmapPtr rotated = nullptr;
    cfbCopyRotatePixmap(small, &rotated, 0, 0);
    PixmapPtr first = rotated;
    // Starting the journal after the first rotation limits it to the replacement, where exactly
    // one pixmap must be destroyed.
    startJournal();
    cfbCopyRotatePixmap(tall, &rotated, 1, 1);
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(rotated->drawable.height, 6);
    const auto destroyed = journal().named("cfbDestroyPixmap");
    ASSERT_EQ(destroyed.size(), 1u);
    // Only the old address is compared; the pixmap behind it has been released and must not be
    // read.
    EXPECT_EQ(destroyed[0].args[0], reinterpret_cast<std::intptr_t>(first));
    for (PixmapPtr p : {small, tall, rotated}) server::DestroyPixmap(p);
}

}  // namespace
}  // namespace em8::test
