// The system's fonts as a real X server reports and draws them: Debian's
// Xvfb at depth 8, given the same font directory, is the reference for
// which font a name opens, everything QueryFont reports (bounds, byte
// ranges, default character, per-character metrics, properties), text
// extents, the names listed, and the pixels of poly and image text,
// missing characters included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>

#include "server/font/font_directory.h"
#include "support/server_fixture.h"
#include "xvfb/font_reference.h"

namespace em8::test {
namespace {

const std::string kMisc = "/usr/share/fonts/X11/misc";

// Names resolved in different ways: aliases, exact names in any case,
// wildcards that pick one of many, linear and matrix encodings, the cursor
// font.
const char *const kNames[] = {
    "fixed",
    "cursor",
    "6x13",
    "5x7",
    "9x15bold",
    "10x20",
    "k14",
    "olglyph-10",
    "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso10646-1",
    "-*-*-*-R-*-*-*-120-*-*-*-*-ISO8859-*",
    "-misc-fixed-medium-r-normal--*",
    "6x1?",
    "-MISC-Fixed-Bold-R-Normal--13-120-75-75-C-70-ISO8859-1",
    "*-koi8-r",
};

RefCharInfo asRef(const xCharInfo &m) {
    return {m.leftSideBearing, m.rightSideBearing, m.characterWidth, m.ascent, m.descent, m.attributes};
}

// Codes to draw: for a linear font every code up to 255 (the missing ones
// too) and one beyond; for a matrix font, rows at its corners and middle
// and rows outside it.
std::vector<uint16_t> sampleCodes(const server::FontInfo &info) {
    std::vector<uint16_t> codes;
    if (info.maxByte1 == 0) {
        for (unsigned c = 0; c < 256; ++c) codes.push_back(uint16_t(c));
        codes.push_back(0x0141);
        return codes;
    }
    unsigned mid = (info.minByte1 + info.maxByte1) / 2;
    for (unsigned b1 : {unsigned(info.minByte1), mid, unsigned(info.maxByte1), 0u, 0xffu})
        for (unsigned b2 = 0; b2 < 256; b2 += 3) codes.push_back(uint16_t(b1 << 8 | b2));
    return codes;
}

FontReference &reference() {
    static FontReference xvfb(kMisc);
    return xvfb;
}

class FontsAgainstXvfb : public ServerFixture {
protected:
    static constexpr size_t kPerLine = 24;

    server::ScreenConfig screenConfig() const override { return {1024, 1024}; }

    void SetUp() override {
        if (!std::filesystem::exists(kMisc + "/fonts.dir"))
            GTEST_SKIP() << "xfonts-base is not installed";
        if (!reference().ok()) GTEST_SKIP() << "Xvfb did not start";
        ServerFixture::SetUp();
        std::vector<std::string> path{kMisc};
        ASSERT_EQ(server::SetFontPath(path), server::FontStatus::Success);
    }
    void TearDown() override {
        server::SetFontPath({});
        ServerFixture::TearDown();
    }

    // The codes in lines of kPerLine, as poly text then again as image
    // text, each line below the last.
    struct Page {
        int width = 0, height = 0;
        std::vector<RefText> texts;
    };
    static Page layOut(const server::FontInfo &info, const std::vector<uint16_t> &codes) {
        Page p;
        int left = std::max(0, -int(info.minBounds.leftSideBearing));
        int cell = std::max<int>(info.maxBounds.characterWidth, info.maxBounds.rightSideBearing) + left;
        int line = std::max<int>(info.maxBounds.ascent, info.fontAscent) +
                   std::max<int>(info.maxBounds.descent, info.fontDescent) + 1;
        int y = 1 + std::max<int>(info.maxBounds.ascent, info.fontAscent);
        for (bool image : {false, true})
            for (size_t from = 0; from < codes.size(); from += kPerLine, y += line) {
                size_t n = std::min(kPerLine, codes.size() - from);
                p.texts.push_back({image, 2 + left, y, {codes.begin() + long(from), codes.begin() + long(from + n)}});
            }
        p.width = std::min<int>(1024, cell * int(kPerLine) + 4 + left);
        p.height = std::min(1024, y);
        return p;
    }

    void compare(const std::string &name);

    std::vector<uint8_t> ourImage(FontPtr font, const Page &page) {
        PixmapPtr pix = makePixmap(page.width, page.height);
        server::GCValues v;
        v.font = font;
        v.foreground = 5;
        v.background = 9;
        GCPtr gc = makeGC(&pix->drawable, GCFont | GCForeground | GCBackground, v);
        server::ValidateGC(&pix->drawable, gc);
        for (const RefText &t : page.texts) {
            std::vector<unsigned short> chars(t.codes.begin(), t.codes.end());
            int n = int(chars.size());
            if (t.image)
                gc->ops->ImageText16(&pix->drawable, gc, t.x, t.y, n, chars.data());
            else
                gc->ops->PolyText16(&pix->drawable, gc, t.x, t.y, n, chars.data());
        }
        std::vector<uint8_t> out;
        auto *bits = static_cast<const uint8_t *>(pix->devPrivate);
        for (int y = 0; y < page.height; ++y)
            out.insert(out.end(), bits + y * pix->devKind, bits + y * pix->devKind + page.width);
        server::FreeGC(gc);
        server::DestroyPixmap(pix);
        return out;
    }
};

// Opens the name here and on Xvfb and compares everything.
void FontsAgainstXvfb::compare(const std::string &name) {
    SCOPED_TRACE(name);
    std::unique_ptr<RefFont> want = reference().query(name);
    server::OpenFontResult ours = server::OpenFont(name);
    ASSERT_EQ(want != nullptr, ours.font != nullptr);
    if (!want) return;
    struct Closer {
        FontPtr font;
        ~Closer() { server::CloseFont(font); }
    } closer{ours.font};
    const server::FontInfo *info = server::QueryFontInfo(ours.font);
    ASSERT_NE(info, nullptr);

    EXPECT_EQ(want->direction, unsigned(info->drawDirection));
    EXPECT_EQ(want->minByte1, info->minByte1);
    EXPECT_EQ(want->maxByte1, info->maxByte1);
    EXPECT_EQ(want->minChar, info->minCharOrByte2);
    EXPECT_EQ(want->maxChar, info->maxCharOrByte2);
    EXPECT_EQ(want->defaultChar, info->defaultChar);
    EXPECT_EQ(want->allCharsExist, info->allCharsExist);
    EXPECT_EQ(want->ascent, info->fontAscent);
    EXPECT_EQ(want->descent, info->fontDescent);
    EXPECT_EQ(want->minBounds, asRef(info->minBounds));
    EXPECT_EQ(want->maxBounds, asRef(info->maxBounds));
    std::vector<xCharInfo> perChar = server::QueryFontCharInfos(ours.font);
    if (!want->perChar.empty()) {
        ASSERT_EQ(want->perChar.size(), perChar.size());
        int wrong = 0;
        for (size_t i = 0; i < perChar.size() && wrong < 5; ++i)
            if (want->perChar[i] != asRef(perChar[i])) {
                ADD_FAILURE() << "char info " << i << " differs";
                ++wrong;
            }
    }
    std::map<std::string, uint32_t> props;
    for (const auto &p : info->properties)
        props[p.name] = p.isString ? reference().atom(p.text) : p.value;
    EXPECT_EQ(want->properties, props);

    std::vector<uint16_t> codes = sampleCodes(*info);
    RefExtents e = reference().textExtents(name, codes);
    server::TextExtents t = server::QueryTextExtents(ours.font, codes);
    EXPECT_EQ(e.direction, int(t.drawDirection));
    EXPECT_EQ(e.fontAscent, t.fontAscent);
    EXPECT_EQ(e.fontDescent, t.fontDescent);
    EXPECT_EQ(e.ascent, t.overallAscent);
    EXPECT_EQ(e.descent, t.overallDescent);
    EXPECT_EQ(e.left, t.overallLeft);
    EXPECT_EQ(e.right, t.overallRight);
    EXPECT_EQ(e.width, t.overallWidth);

    Page page = layOut(*info, codes);
    std::vector<uint8_t> drawn = reference().draw(name, page.width, page.height, page.texts);
    std::vector<uint8_t> got = ourImage(ours.font, page);
    ASSERT_EQ(drawn.size(), got.size());
    size_t differ = 0, first = drawn.size();
    for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i] != got[i]) ++differ, first = std::min(first, i);
    EXPECT_EQ(differ, 0u) << "first at x " << first % size_t(page.width) << " y "
                          << first / size_t(page.width) << " of " << page.width << "x"
                          << page.height;
}

TEST_F(FontsAgainstXvfb, NamesOpenTheSameFonts) {
    for (const char *name : kNames) compare(name);
}

// Every font of the directory, by its name in fonts.dir.
TEST_F(FontsAgainstXvfb, EveryFontIsReportedAndDrawnAlike) {
    auto dir = font::FontDirectory::read(kMisc);
    ASSERT_TRUE(dir);
    for (const font::FontEntry &f : dir->fonts()) compare(f.name);
}

TEST_F(FontsAgainstXvfb, ListingNamesTheFontsAndAliasesOfTheDirectory) {
    for (const char *pattern : {"*", "-misc-fixed-*-iso8859-1", "*X13*", "?x1?", "nonexistent"}) {
        SCOPED_TRACE(pattern);
        // Xvfb also offers scaled versions of the bitmaps (pixel and
        // point size 0): those are not ours.
        std::set<std::string> want;
        for (const std::string &n : reference().list(pattern))
            if (!scalableName(n)) want.insert(n);
        std::vector<std::string> ours = server::ListFonts(pattern, 65535);
        std::set<std::string> got(ours.begin(), ours.end());
        EXPECT_EQ(got.size(), ours.size()) << "a name listed twice";
        std::vector<std::string> extra, missing;
        std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
        std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
        EXPECT_EQ(extra, std::vector<std::string>{}) << "listed here only";
        EXPECT_EQ(missing, std::vector<std::string>{}) << "listed by Xvfb only";
    }
}

}  // namespace
}  // namespace em8::test
