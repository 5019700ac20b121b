// Pixmaps from inline rows and from PNG files, put into a window as
// ZPixmap and XYBitmap images: the frame buffer must hold exactly the
// values the scene gave, at the place it gave them.
#include <gtest/gtest.h>
#include <png.h>

#include "support/em8run_harness.h"

namespace {

using namespace em8test;

// Window inside at screen (6, 5): border 2 at (4, 3).
const char *kSetup =
    "screen s0 64 40\n"
    "colormap c s0 PseudoColor alloc=all\n"
    "window w s0 4 3 50 30 border=2 background=9 colormap=c\nmap w\n"
    "gc g w foreground=200 background=100\n";
constexpr int kOriginX = 6, kOriginY = 5;

PngImage frameBufferOf(const TempDir &dir, const std::string &scene) {
    ToolResult r = runEm8run({dir.write("s.em8", scene), "--fb", dir.file("fb.png")});
    EXPECT_EQ(r.status, 0) << r.err;
    return readPng(dir.file("fb.png"));
}

TEST(Images, PngPixmapPutAsZPixmapKeepsEveryValue) {
    TempDir dir;
    const int w = 7, h = 5;
    std::vector<uint8_t> values(w * h);
    for (int i = 0; i < w * h; ++i) values[size_t(i)] = static_cast<uint8_t>(i * 37 + 11);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w, image.height = h, image.format = PNG_FORMAT_GRAY;
    ASSERT_TRUE(png_image_write_to_file(&image, dir.file("img.png").c_str(), 0, values.data(), 0, nullptr));
    PngImage fb = frameBufferOf(dir, std::string(kSetup) + "pixmap p s0 8 file=img.png\nput-image g w 3 2 p\n");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool inside = x >= 3 && x < 3 + w && y >= 2 && y < 2 + h;
            const int want = inside ? values[size_t((y - 2) * w + (x - 3))] : 9;
            ASSERT_EQ(fb.gray(kOriginX + x, kOriginY + y), want) << x << ", " << y;
        }
}

TEST(Images, BitmapRowsPutAsXYBitmapWithLeftPad) {
    // Rows in every spelling: '#', 'x', '1' set; '.', '0' clear.
    const std::vector<std::string> rows = {"#.x.1", "0#0x.", "..###"};
    for (int pad : {0, 3, 31}) {
        SCOPED_TRACE("left-pad " + std::to_string(pad));
        TempDir dir;
        PngImage fb = frameBufferOf(dir, std::string(kSetup) + "pixmap b s0 1 5 3 " + rows[0] + " " +
                                             rows[1] + " " + rows[2] + "\nput-image g w 10 4 b left-pad=" +
                                             std::to_string(pad) + "\n");
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x) {
                int want = 9;
                if (x >= 10 && x < 15 && y >= 4 && y < 7) {
                    char c = rows[size_t(y - 4)][size_t(x - 10)];
                    want = (c == '#' || c == 'x' || c == '1') ? 200 : 100;
                }
                ASSERT_EQ(fb.gray(kOriginX + x, kOriginY + y), want) << x << ", " << y;
            }
    }
}

TEST(Images, HexRowsTileAFillFromTheTileOrigin) {
    TempDir dir;
    PngImage fb = frameBufferOf(dir, std::string(kSetup) +
                                         "pixmap t s0 8 3 2 0a0b0c 1a1b1c\n"
                                         "change g fill-style=tiled tile=t ts-origin=1,1\n"
                                         "fill-rectangles g w 0 0 12 6\n");
    // The tile's origin is relative to the window: pixel (x, y) of the
    // window shows tile pixel ((x - 1) mod 3, (y - 1) mod 2).
    const int tile[2][3] = {{0x0a, 0x0b, 0x0c}, {0x1a, 0x1b, 0x1c}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(fb.gray(kOriginX + x, kOriginY + y), tile[((y - 1) % 2 + 2) % 2][((x - 1) % 3 + 3) % 3])
                << x << ", " << y;
}

}  // namespace
