// Text and glyphs with the built-in font: the artwork itself, where poly
// and image text put each glyph's pixels (a model decoded from the
// artwork, not from the font's packed bits), image text's background box
// regardless of the GC's function and fill style, and the GC left as it
// was.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "server/font/glyph_art.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

constexpr int kCell = 6, kAscent = 10, kDescent = 3;

// The ink of character c's artwork at (col, row), row 0 the top row of
// the art (7 rows above the baseline).
bool artInk(unsigned c, int col, int row) {
    if (c < 0x20 || c > 0x7e) c = '?';
    std::string art = font::kGlyphArt[c - 0x20];
    int r = 0, k = 0;
    for (char ch : art) {
        if (ch == ' ') {
            ++r, k = 0;
            continue;
        }
        if (r == row && k == col) return ch == '#';
        ++k;
    }
    return false;
}

// The pixels of a string drawn with its origin at (x, y).
PixelMask textModel(int w, int h, const std::vector<unsigned> &codes, int x, int y) {
    PixelMask m(w, h);
    for (size_t i = 0; i < codes.size(); ++i)
        for (int row = 0; row < 9; ++row)
            for (int col = 0; col < 5; ++col)
                if (artInk(codes[i], col, row)) m.set(x + int(i) * kCell + col, y - 7 + row);
    return m;
}

class Text : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        server::GCValues v;
        v.font = server::BuiltinFont();
        change(GCFont, v);
    }
    static std::vector<unsigned> codesOf(const std::string &s) {
        return std::vector<unsigned>(s.begin(), s.end());
    }
};

TEST(BuiltinFont, ArtworkIsWellFormedAndEveryGlyphDistinct) {
    std::set<std::string> seen;
    for (int c = font::kFirstChar; c <= font::kLastChar; ++c) {
        std::string art = font::kGlyphArt[c - font::kFirstChar];
        int rows = art.empty() ? 0 : 1, col = 0, ink = 0;
        for (char ch : art) {
            if (ch == ' ') {
                EXPECT_EQ(col, 5) << "char " << char(c) << " row " << rows;
                ++rows, col = 0;
                continue;
            }
            EXPECT_TRUE(ch == '#' || ch == '.') << "char " << char(c);
            ink += ch == '#';
            ++col;
        }
        if (!art.empty()) {
            EXPECT_EQ(col, 5) << "char " << char(c);
        }
        EXPECT_LE(rows, 9) << "char " << char(c);
        EXPECT_EQ(ink == 0, c == ' ') << "char " << char(c);
        // Trailing blank rows say nothing; compare the inked shape.
        while (art.size() >= 6 && art.substr(art.size() - 6) == " .....")
            art.resize(art.size() - 6);
        EXPECT_TRUE(seen.insert(art).second) << "char " << char(c) << " repeats another";
    }
    FontPtr f = server::BuiltinFont();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ascent, kAscent);
    EXPECT_EQ(f->descent, kDescent);
    EXPECT_EQ(f->firstChar, 0x20);
    EXPECT_EQ(f->lastChar, 0x7e);
    for (int c = 0x20; c <= 0x7e; ++c) {
        EXPECT_EQ(f->glyphs[c - 0x20].metrics.characterWidth, kCell);
    }
}

TEST_F(Text, PolyTextPutsEachGlyphOnTheBaselineAndReturnsTheNextX) {
    struct Case {
        std::string s;
        int x, y;
    };
    for (const Case &c : {Case{"Hello, world!", 4, 20}, Case{"gjpqy_|{}", 30, 60},
                          Case{"~`^@#$%&*", -8, 116}, Case{"", 50, 50}}) {
        paintWindow(kPaper);
        std::string s = c.s;
        int next = gc->ops->PolyText8(draw(), gc, c.x, c.y, int(s.size()), s.data());
        EXPECT_EQ(next, c.x + kCell * int(s.size()));
        EXPECT_TRUE(sameMask(pixelsEqual(kInk), textModel(kWinW, kWinH, codesOf(s), c.x, c.y)))
            << "'" << s << "'";
        EXPECT_EQ(strayPixels(), 0);
    }
}

TEST_F(Text, SixteenBitTextTakesCodesAndFallsBackToTheDefaultCharacter) {
    std::vector<unsigned short> chars = {'A', 0x1234, 'z', 0x7f, 0x0020, '0'};
    int next = gc->ops->PolyText16(draw(), gc, 10, 30, int(chars.size()), chars.data());
    EXPECT_EQ(next, 10 + kCell * int(chars.size()));
    std::vector<unsigned> codes = {'A', '?', 'z', '?', ' ', '0'};
    EXPECT_TRUE(sameMask(pixelsEqual(kInk), textModel(kWinW, kWinH, codes, 10, 30)));
}

TEST_F(Text, ImageTextFillsItsBoxWhateverTheFunctionAndFillStyle) {
    PixmapPtr tile = makePixmap(4, 4);
    std::memset(tile->devPrivate, 33, size_t(tile->devKind) * 4);
    server::GCValues v;
    v.function = GXxor;
    v.fillStyle = FillTiled;
    v.tile = tile;
    change(GCFunction | GCFillStyle | GCTile, v);
    paintWindow(5);
    std::string s = "Box 42";
    gc->ops->ImageText8(draw(), gc, 20, 40, int(s.size()), s.data());
    PixelMask ink = textModel(kWinW, kWinH, codesOf(s), 20, 40);
    for (int y = 0; y < kWinH; ++y)
        for (int x = 0; x < kWinW; ++x) {
            bool inBox =
                x >= 20 && x < 20 + kCell * int(s.size()) && y >= 40 - kAscent && y < 40 + kDescent;
            uint8_t want = !inBox ? 5 : ink.get(x, y) ? kInk : kBack;
            ASSERT_EQ(pixel(x, y), want) << x << "," << y;
        }
    // The GC is as it was, and the renderer knows it: the next fill
    // tiles with GXxor again.
    EXPECT_EQ(gc->alu, GXxor);
    EXPECT_EQ(gc->fillStyle, unsigned(FillTiled));
    EXPECT_EQ(gc->fgPixel, kInk);
    xRectangle r{0, 100, 8, 4};
    gc->ops->PolyFillRect(draw(), gc, 1, &r);
    EXPECT_EQ(pixel(0, 100), 5 ^ 33);
    std::vector<unsigned short> wide = {'h', 'i'};
    paintWindow(5);
    gc->ops->ImageText16(draw(), gc, 100, 100, 2, wide.data());
    EXPECT_EQ(pixel(100 + 5, 100), kBack);  // between the glyphs
    EXPECT_EQ(pixel(100, 100 - 1), kInk);   // the foot of the 'h'
    server::DestroyPixmap(tile);
}

TEST_F(Text, EmptyAndUnprintableRequestsDrawNothingOutside) {
    gc->ops->ImageText8(draw(), gc, 10, 10, 0, nullptr);
    gc->ops->ImageGlyphBlt(draw(), gc, 10, 10, 0, nullptr, nullptr);
    gc->ops->PolyGlyphBlt(draw(), gc, 10, 10, 0, nullptr, nullptr);
    EXPECT_EQ(gc->ops->PolyText8(draw(), gc, 10, 10, 0, nullptr), 10);
    EXPECT_EQ(pixelsEqual(kPaper).count(), kWinW * kWinH);
    // Text running off the window on every side.
    std::string s(40, 'W');
    gc->ops->ImageText8(draw(), gc, -100, 5, int(s.size()), s.data());
    gc->ops->PolyText8(draw(), gc, 30000, 119, int(s.size()), s.data());
    gc->ops->PolyText8(draw(), gc, -32000, 300, int(s.size()), s.data());
    EXPECT_EQ(strayPixels(), 0);
}

}  // namespace
}  // namespace em8::test
