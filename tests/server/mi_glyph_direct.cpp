// Glyphs written straight into the frame buffer against the general
// routine (each glyph's bitmap pushed through the GC's FillSpans), over a
// table: fonts of several sizes (one whose glyphs hang left of their
// origins, one written here with glyphs of 33 to 70 pixels and bearings
// either way), 8- and 16-bit poly and image text, raster functions and plane
// masks, clips of one and several rectangles, a window partly covered by a
// sibling and a pixmap whose right edge cuts glyphs.  Both routines start
// from the same patterned pixels; every pixel of the screen or pixmap is
// compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "server/font/loaded_font.h"
#include "server/mi/glyph_direct.h"
#include "server/mi/shape_path.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

enum class Kind { poly8, poly16, image8, image16 };

struct Raster {
    int alu;
    uint32_t planemask;
};
constexpr Raster kRasters[] = {
    {GXcopy, 0xff},       {GXxor, 0xff},  {GXand, 0x3c},
    {GXorInverted, 0x0f}, {GXcopy, 0xf0}, {GXinvert, 0xff},
};

struct FontCase {
    const char *name;
    std::vector<unsigned short> codes;  // 16-bit text; 8-bit text takes the low bytes
};

std::vector<unsigned short> codesOf(const std::string &s) {
    return {s.begin(), s.end()};
}

// A BDF font of wide glyphs with arbitrary ink: (width, height, x offset,
// y offset, advance) for the characters from 'A' on.
constexpr int kWideGlyphs[][5] = {
    {40, 9, -3, -2, 36}, {70, 12, 5, -4, 72}, {33, 7, 0, 0, 33}, {64, 14, -6, -4, 50}};

std::string wideBdf() {
    std::string out =
        "STARTFONT 2.1\nFONT -test-wide-medium-r-normal--14-140-75-75-p-400-iso8859-1\n"
        "SIZE 14 75 75\nFONTBOUNDINGBOX 76 14 -6 -4\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 10\nFONT_DESCENT 4\nENDPROPERTIES\n";
    out += "CHARS " + std::to_string(std::size(kWideGlyphs)) + "\n";
    unsigned seed = 12345;
    for (size_t i = 0; i < std::size(kWideGlyphs); ++i) {
        const auto &g = kWideGlyphs[i];
        char line[128];
        std::snprintf(
            line, sizeof line,
            "STARTCHAR c%zu\nENCODING %zu\nSWIDTH 500 0\nDWIDTH %d 0\nBBX %d %d %d %d\nBITMAP\n", i,
            'A' + i, g[4], g[0], g[1], g[2], g[3]);
        out += line;
        for (int row = 0; row < g[1]; ++row) {
            for (int b = 0; b < (g[0] + 7) / 8; ++b) {
                seed = seed * 1103515245 + 12345;
                int bits = int(seed >> 16 & 0xff);
                if (b == g[0] / 8) bits &= 0xff00 >> (g[0] % 8);  // no ink past the width
                std::snprintf(line, sizeof line, "%02X", bits);
                out += line;
            }
            out += "\n";
        }
        out += "ENDCHAR\n";
    }
    return out + "ENDFONT\n";
}

const std::vector<FontCase> &fontCases() {
    static const std::vector<FontCase> cases = {
        {"6x13", codesOf("Hello, gjpqy |W@_{}~")},
        {"9x15", codesOf("MWgq#%&*|/\\ 09")},
        {"10x20", codesOf("The quick brown fox")},
        {"12x24", codesOf("Wide@Mgy")},
        // Cursor shapes are centred on their hot spots: their glyphs start
        // left of the origin and reach below it.
        {"cursor", {0, 2, 4, 30, 52, 68, 90, 116, 132, 150, 0x1234}},
        {"wide", codesOf("ABCDDCBA")},
    };
    return cases;
}

class GlyphDirect : public DrawingFixture {
protected:
    void TearDown() override {
        draw::shapePath() = draw::ShapePath::fast;
        if (pixmapGC) server::FreeGC(pixmapGC);
        if (pixmap) server::DestroyPixmap(pixmap);
        if (sibling) server::DestroyWindow(sibling);
        for (FontPtr f : fonts) server::CloseFont(f);
        DrawingFixture::TearDown();
    }

    FontPtr font(const char *name) {
        if (std::string(name) == "wide") {
            const std::string path = testing::TempDir() + "glyph_direct_wide.bdf";
            std::ofstream(path) << wideBdf();
            std::string error;
            wideFont = font::loadFontFile(path, error);
            std::remove(path.c_str());
            EXPECT_TRUE(wideFont) << error;
            return wideFont ? &wideFont->rec : nullptr;
        }
        server::OpenFontResult r = server::OpenFont(name);
        EXPECT_NE(r.font, nullptr) << name;
        if (r.font) fonts.push_back(r.font);
        return r.font;
    }

    // The bytes a drawing may change: the whole frame buffer, or the pixmap.
    std::vector<uint8_t> &bytes(PixmapPtr target, std::vector<uint8_t> &out) const {
        PixmapPtr p = target ? target : server::FrameBuffer(screen);
        const auto *b = static_cast<const uint8_t *>(p->devPrivate);
        out.assign(b, b + size_t(p->devKind) * p->drawable.height);
        return out;
    }
    // A pattern under the text, so that every raster function shows.
    void pattern(PixmapPtr target) const {
        PixmapPtr p = target ? target : server::FrameBuffer(screen);
        auto *b = static_cast<uint8_t *>(p->devPrivate);
        for (int y = 0; y < p->drawable.height; ++y)
            for (int x = 0; x < p->devKind; ++x)
                b[size_t(y) * p->devKind + x] = uint8_t(x * 7 + y * 13);
    }

    // Draws the text with the given routine from the patterned start.
    std::vector<uint8_t> drawn(draw::ShapePath path, DrawablePtr d, GCPtr g, PixmapPtr target,
                               Kind kind, const std::vector<unsigned short> &codes, int x, int y) {
        draw::shapePath() = path;
        pattern(target);
        std::string low(codes.begin(), codes.end());
        std::vector<unsigned short> wide = codes;
        const int n = int(codes.size());
        switch (kind) {
            case Kind::poly8:
                lastX = g->ops->PolyText8(d, g, x, y, n, low.data());
                break;
            case Kind::poly16:
                lastX = g->ops->PolyText16(d, g, x, y, n, wide.data());
                break;
            case Kind::image8:
                g->ops->ImageText8(d, g, x, y, n, low.data());
                break;
            case Kind::image16:
                g->ops->ImageText16(d, g, x, y, n, wide.data());
                break;
        }
        std::vector<uint8_t> out;
        return bytes(target, out);
    }

    std::vector<FontPtr> fonts;
    std::unique_ptr<font::LoadedFont> wideFont;
    WindowPtr sibling = nullptr;
    PixmapPtr pixmap = nullptr;
    GCPtr pixmapGC = nullptr;
    int lastX = 0;
};

::testing::AssertionResult same(const std::vector<uint8_t> &fast, const std::vector<uint8_t> &ref,
                                int stride) {
    for (size_t i = 0; i < fast.size(); ++i)
        if (fast[i] != ref[i])
            return ::testing::AssertionFailure()
                   << "pixel (" << i % stride << ", " << i / stride << "): direct " << int(fast[i])
                   << ", general " << int(ref[i]);
    return ::testing::AssertionSuccess();
}

TEST_F(GlyphDirect, MatchesTheGeneralRoutine) {
    // A sibling over the window's right part: its clip is two rectangles.
    server::WindowAttributes attrs;
    sibling =
        server::CreateWindow(screen->root, kWinX + 120, kWinY + 30, 60, 50, 0, InputOutput, attrs);
    ASSERT_NE(sibling, nullptr);
    server::MapWindow(sibling);
    pixmap = makePixmap(61, 40);
    pixmapGC = makeGC(&pixmap->drawable);
    ASSERT_NE(pixmapGC, nullptr);

    const std::vector<std::vector<xRectangle>> clips = {
        {}, {{3, 5, 70, 30}}, {{0, 0, 13, 200}, {20, 8, 9, 9}, {40, 14, 200, 3}, {33, 20, 5, 60}}};
    struct Place {
        int x, y;
    };
    int cases = 0;
    for (const FontCase &fc : fontCases()) {
        FontPtr f = font(fc.name);
        if (!f) continue;
        for (bool onPixmap : {false, true}) {
            DrawablePtr d = onPixmap ? &pixmap->drawable : draw();
            GCPtr g = onPixmap ? pixmapGC : gc;
            const int stride = onPixmap ? pixmap->devKind : server::FrameBuffer(screen)->devKind;
            // Inside, across the left and top edges, and (pixmap) off the
            // right edge, where the direct routine's last group is short.
            const std::vector<Place> places =
                onPixmap ? std::vector<Place>{{-5, 12}, {20, 38}, {2, 25}}
                         : std::vector<Place>{{-3, 8}, {60, 50}, {100, 119}};
            for (const Raster &r : kRasters)
                for (const auto &clip : clips)
                    for (Kind kind : {Kind::poly8, Kind::poly16, Kind::image8, Kind::image16})
                        for (const Place &p : places) {
                            server::GCValues v;
                            v.font = f;
                            v.function = r.alu;
                            v.planemask = r.planemask;
                            v.foreground = 0xa5;
                            v.background = 0x3a;
                            ASSERT_TRUE(server::ChangeGC(g,
                                                         GCFont | GCFunction | GCPlaneMask |
                                                             GCForeground | GCBackground |
                                                             GCClipMask,
                                                         v));
                            if (!clip.empty()) server::SetClipRects(g, 0, 0, clip);
                            server::ValidateGC(d, g);
                            const bool image = kind == Kind::image8 || kind == Kind::image16;
                            draw::shapePath() = draw::ShapePath::fast;
                            ASSERT_TRUE(draw::DirectGlyphs::forGC(d, g, image))
                                << "direct routine refused";
                            std::vector<uint8_t> fast =
                                drawn(draw::ShapePath::fast, d, g, onPixmap ? pixmap : nullptr,
                                      kind, fc.codes, p.x, p.y);
                            const int fastX = lastX;
                            std::vector<uint8_t> ref =
                                drawn(draw::ShapePath::reference, d, g, onPixmap ? pixmap : nullptr,
                                      kind, fc.codes, p.x, p.y);
                            ASSERT_TRUE(same(fast, ref, stride))
                                << fc.name << (onPixmap ? " pixmap" : " window") << " alu " << r.alu
                                << " planes " << r.planemask << " clip rects " << clip.size()
                                << " kind " << int(kind) << " at " << p.x << "," << p.y;
                            EXPECT_EQ(fastX, lastX);
                            ++cases;
                        }
        }
    }
    EXPECT_EQ(cases, int(fontCases().size()) * 2 * std::size(kRasters) * 3 * 4 * 3);
}

}  // namespace
}  // namespace em8::test
