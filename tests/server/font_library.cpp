// The font library on a small directory of its own (a BDF font written by
// hand, a file that is no font, aliases that chain and loop): the path,
// names, the glyphs as the BDF draws them, references, and hostile input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/server.h"

namespace em8::test {
namespace {

// EM8_SOURCE_DIR is joined to the path by the compiler, so the build has to define it as a string
// literal.
const std::string kDir = EM8_SOURCE_DIR "/tests/fixtures/fonts";
// The tiny font's full name in the spelling that listings return. Tests compare it byte for byte,
// while opening by name ignores case.
const std::string kTiny = "-test-tiny-medium-r-normal--6-60-75-75-p-40-iso8859-1";

using server::FontStatus;

// The font path is state of the server, not of a test, so it is set before each test and put back
// after it. A test may therefore replace the path, as the first one does, without disturbing the
// next.
class FontLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> path{kDir};
        ASSERT_EQ(server::SetFontPath(path), FontStatus::Success);
    }
    // An empty path stands for the default one, so this drops the fixture directory again.
    void TearDown() override { server::SetFontPath({}); }
};

// The glyph's ink as rows of '#' and '.', top row first.
std::string drawnRows(CharInfoPtr g) {
    std::string out;
    // The ink box runs between the two side bearings, not over the character width: 'B' has
    // bearings 1 and 5, so 4 columns, and ascent 5 plus descent 1 gives 6 rows.
    int w = g->metrics.rightSideBearing - g->metrics.leftSideBearing;
    int h = g->metrics.ascent + g->metrics.descent;
    for (int r = 0; r < h; ++r) {
        // Rows are padded to 32 bits, so a row takes 4 bytes up to width 32 and 8 bytes at width
        // 33. Within a byte the lowest bit is the leftmost pixel.
        for (int c = 0; c < w; ++c) out += (g->bits[r * ((w + 31) / 32 * 4) + c / 8] >> (c % 8)) & 1 ? '#' : '.';
        out += '/';
    }
    return out;
}

TEST_F(FontLibrary, ThePathTakesFontDirectoriesOnly) {
    // The good directory comes first, so a setter that stored entries one by one would leave a
    // changed path behind. One bad entry has to refuse the whole list.
    std::vector<std::string> bad{kDir, "/nonexistent/fonts"};
    EXPECT_EQ(server::SetFontPath(bad), FontStatus::BadValue);
    EXPECT_EQ(server::GetFontPath(), std::vector<std::string>{kDir}) << "left as it was";
    // This directory exists, since the fixtures lie below it, but being a directory is not enough
    // to be a path element.
    std::vector<std::string> noFontsDir{EM8_SOURCE_DIR "/tests"};
    EXPECT_EQ(server::SetFontPath(noFontsDir), FontStatus::BadValue);
    // The ":unscaled" suffix is accepted on a directory, and the path reads back exactly as given,
    // suffix included.
    std::vector<std::string> withBuiltins{kDir + ":unscaled", "built-ins"};
    EXPECT_EQ(server::SetFontPath(withBuiltins), FontStatus::Success);
    EXPECT_EQ(server::GetFontPath(), withBuiltins);
    EXPECT_EQ(server::SetFontPath({}), FontStatus::Success);
    EXPECT_EQ(server::GetFontPath(), server::DefaultFontPath());
    EXPECT_EQ(server::DefaultFontPath().back(), "built-ins");
}

TEST_F(FontLibrary, NamesAliasesAndWildcardsOpenTheBdfFont) {
    struct Case {
        const char *name;
        FontStatus status;
    };
    constexpr FontStatus opens = FontStatus::Success, unknown = FontStatus::BadName;
    // Matching covers the whole name, so the prefix "-test-tiny" fails without a star. "loop-a"
    // has to end in BadName instead of being followed for ever.
    const Case cases[] = {
        {kTiny.c_str(), opens},  {"-TEST-Tiny-MEDIUM-r-normal--6-60-75-75-p-40-ISO8859-1", opens},
        {"tiny", opens},         {"TINY TWO", opens},
        {"-test-t?ny-*", opens}, {"*tiny*", opens},
        {"tiny*two", opens},     {"-test-tiny", unknown},
        {"loop-a", unknown},     {"fixed", unknown},
        {"", unknown},
        // A name of the path whose file is no font: it cannot be made.
        {"broken", FontStatus::BadAlloc},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server::OpenFontResult r = server::OpenFont(c.name);
        EXPECT_EQ(r.font != nullptr, c.status == opens);
        EXPECT_EQ(r.status, c.status);
        // A successful open holds a reference, which is given back here so that no case leaves the
        // font open for the next.
        if (r.font) server::CloseFont(r.font);
    }
}

TEST_F(FontLibrary, TheBdfGlyphsAndMetricsAreTheFilesOwn) {
    server::OpenFontResult r = server::OpenFont("tiny");
    ASSERT_NE(r.font, nullptr);
    const server::FontInfo *info = server::QueryFontInfo(r.font);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->minCharOrByte2, 'A');
    EXPECT_EQ(info->maxCharOrByte2, 'B');
    EXPECT_EQ(info->defaultChar, 'B');
    EXPECT_TRUE(info->allCharsExist);
    EXPECT_EQ(info->fontAscent, 5);
    EXPECT_EQ(info->fontDescent, 1);
    CharInfoPtr a = server::FontGlyph(r.font, 'A'), b = server::FontGlyph(r.font, 'B');
    ASSERT_TRUE(a && b);
    // 'A' has five rows and no descent. 'B' has a sixth row, which lies below the baseline.
    EXPECT_EQ(drawnRows(a), ".#./#.#/###/#.#/#.#/");
    EXPECT_EQ(drawnRows(b), "###./#..#/###./#..#/###./...#/");
    EXPECT_EQ(b->metrics.leftSideBearing, 1);
    EXPECT_EQ(b->metrics.rightSideBearing, 5);
    EXPECT_EQ(b->metrics.characterWidth, 5);
    EXPECT_EQ(b->metrics.descent, 1);
    EXPECT_EQ(server::FontGlyph(r.font, 'C'), nullptr);

    // A missing character counts as the default one ('B').
    std::vector<uint16_t> text{'A', 'Z', 0x4141};
    // 'A' advances by 4, and the two missing codes by 5 each as 'B'. The last 'B' starts at 9 and
    // its right bearing is 5, so the ink ends at 14. 0x4141 checks that a two-byte code is not cut
    // down to its low byte, which would be 'A'.
    server::TextExtents t = server::QueryTextExtents(r.font, text);
    EXPECT_EQ(t.overallWidth, 4 + 5 + 5);
    EXPECT_EQ(t.overallLeft, 0);
    EXPECT_EQ(t.overallRight, 9 + 5);
    EXPECT_EQ(t.overallAscent, 5);
    EXPECT_EQ(t.overallDescent, 1);
    bool family = false;
    for (const auto &p : info->properties) family |= p.name == "FAMILY_NAME" && p.isString && p.text == "tiny";
    EXPECT_TRUE(family);
    server::CloseFont(r.font);
}

TEST_F(FontLibrary, AFileOpenedTwiceIsSharedUntilItsLastClose) {
    // One open goes by alias and one by full name: sharing depends on the font reached, not on the
    // name used.
    FontPtr first = server::OpenFont("tiny").font;
    FontPtr second = server::OpenFont(kTiny).font;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    server::CloseFont(first);
    EXPECT_NE(server::QueryFontInfo(second), nullptr);
    server::CloseFont(second);
    // After the last close the pointer serves just as a key that must no longer be found. The
    // built-in font below is unaffected by that close.
    EXPECT_EQ(server::QueryFontInfo(second), nullptr);
    EXPECT_NE(server::QueryFontInfo(server::BuiltinFont()), nullptr);
}

TEST_F(FontLibrary, ListingNamesWhatLeadsToAFontAndSkipsWhatCannotBeRead) {
    std::vector<std::string> all = server::ListFonts("*", 100);
    std::vector<std::string> want{kTiny, "-test-broken-medium-r-normal--6-60-75-75-p-40-iso8859-1",
                                  "broken", "tiny", "tiny two"};
    // Both lists are sorted because the order of a listing is not what this test checks.
    std::sort(all.begin(), all.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(all, want) << "the looping aliases lead nowhere";
    EXPECT_EQ(server::ListFonts("*", 2).size(), 2u);
    // Information needs a readable font, so the two broken names drop out of the five. The font
    // and its two aliases remain, which makes three entries under one name.
    std::vector<server::FontNameInfo> infos = server::ListFontsWithInfo("*", 100);
    // The aliases a wildcard matched come under their font's name.
    for (const auto &i : infos) EXPECT_EQ(i.name, kTiny);
    EXPECT_EQ(infos.size(), 3u);
    infos = server::ListFontsWithInfo("TINY", 100);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].name, "tiny") << "named exactly, an alias is itself";
}

TEST_F(FontLibrary, HostileNamesAreErrorsNotCrashes) {
    EXPECT_EQ(server::OpenFont(std::string(4096, 'a')).status, FontStatus::BadName);
    // The explicit length 6 keeps the zero byte and the 'x'. Code that stopped at the zero would
    // see "tiny" and open it.
    EXPECT_EQ(server::OpenFont(std::string("tiny\0x", 6)).status, FontStatus::BadName);
    // A pattern of stars alone matches every name, and quickly; past 255
    // bytes, none.
    std::string stars(255, '*');
    // The limit is inclusive: 255 stars still match the five names of the listing test, and one
    // more star matches none.
    EXPECT_EQ(server::ListFonts(stars, 100).size(), 5u);
    EXPECT_EQ(server::ListFonts(stars + '*', 100).size(), 0u);
    EXPECT_EQ(server::ListFontsWithInfo(std::string(4096, '*'), 100).size(), 0u);
    // Its first match in name order is the file that is no font.
    EXPECT_EQ(server::OpenFont(stars).status, FontStatus::BadAlloc);
    EXPECT_EQ(server::OpenFont(stars + '*').status, FontStatus::BadName);
    // 127 pairs and the final 'q' make 255 bytes, just within the limit. No name matches, so a
    // matcher that retried each star's choices recursively would take exponential time here.
    std::string backtrack;
    for (int i = 0; i < 127; ++i) backtrack += "*t";
    EXPECT_EQ(server::ListFonts(backtrack + "q", 100).size(), 0u);
    server::CloseFont(nullptr);
    EXPECT_EQ(server::QueryFontInfo(nullptr), nullptr);
}

}  // namespace
}  // namespace em8::test
