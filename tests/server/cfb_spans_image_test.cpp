// Setting and reading spans, putting and getting images, against the
// per-pixel model.  Span data: each span's bytes start at a 4-byte aligned
// offset; image rows are padded to 32 bits.
#include <gtest/gtest.h>

#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

// Checks span and image transfers in both directions against results computed one pixel at a time.
// Writes go through the ops of a GC made by clippedGC and are modelled with modelBlend inside
// inClip; reads go through the screen's own entry points and involve no GC. Model and routine have
// to step through the same packed buffers, and pad4 gives the step for rows and spans of one-byte
// pixels by rounding up to a multiple of 4, so 23 becomes 24 and 24 stays 24.
std::size_t pad4(int n) { return (std::size_t(n) + 3) & ~std::size_t(3); }

class SpansAndImages : public ServerFixture {
protected:
    // The colours default to 0 because only the bitmap format of PutImage draws with them.
    GCPtr clippedGC(PixmapPtr pix, int alu, uint32_t pm, uint32_t fg = 0, uint32_t bg = 0) {
        server::GCValues v;
        v.function = alu;
        v.planemask = pm;
        v.foreground = fg;
        v.background = bg;
        GCPtr gc = makeGC(&pix->drawable, GCFunction | GCPlaneMask | GCForeground | GCBackground, v);
        server::SetClipRects(gc, 1, 1, clipRects);
        server::ValidateGC(&pix->drawable, gc);
        return gc;
    }
    // The clip above in pixmap coordinates.
    bool inClip(int x, int y) const {
        return ClipModel{{BoxRec{1, 1, 16, 7}, BoxRec{6, 5, 26, 14}}}.contains(x, y);
    }
    // Relative to the clip origin 1, 1. Once shifted, the boxes overlap at x 6 to 15, y 5 to 6, so
    // under GXxor a pixel painted once per box instead of once in all would be noticed.
    static constexpr xRectangle clipRects[] = {{0, 0, 15, 6}, {5, 4, 20, 9}};
};

TEST_F(SpansAndImages, SetSpansAppliesRasterOpPlaneMaskAndClip) {
    PixmapPtr pix = makePixmap(28, 16);
    struct Rop {
        int alu;
        uint32_t pm;
    } const rops[] = {{GXcopy, ~0u}, {GXxor, ~0u}, {GXand, 0x3c}, {GXnand, 0xff}};
    for (const Rop &rop : rops) {
        GCPtr gc = clippedGC(pix, rop.alu, rop.pm);
        const Image8 before = noiseImage(28, 16, uint32_t(rop.alu));
        writePixmap(pix, before);
        Rng rng(uint32_t(rop.alu) + 100);
        std::vector<DDXPointRec> pts;
        std::vector<int> widths;
        std::vector<char> src;
        for (int i = 0; i < 12; ++i) {
            // Starts can lie left of or above the pixmap, and the rows come in no order, so spans
            // may overlap.
            pts.push_back({int16_t(rng.range(-5, 25)), int16_t(rng.range(-1, 16))});
            widths.push_back(rng.range(1, 23));
            const std::size_t at = src.size();
            // A span of width 5 takes 8 bytes, the last three left at 0xee. A routine that failed
            // to skip them would read every later span from the wrong place.
            src.resize(at + pad4(widths.back()), char(0xee));
            for (int k = 0; k < widths.back(); ++k) src[at + k] = char(rng.next());
        }
        Image8 expected = before;
        std::size_t at = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            for (int k = 0; k < widths[i]; ++k) {
                const int x = pts[i].x + k, y = pts[i].y;
                if (expected.contains(x, y) && inClip(x, y))
                    expected.at(x, y) = modelBlend(rop.alu, rop.pm, uint8_t(src[at + k]), expected.at(x, y));
            }
            // The source advances by the full padded width even when the span is partly or wholly
            // clipped.
            at += pad4(widths[i]);
        }
        // The final 0 says the spans are not sorted by row. The model applies them in list order,
        // which decides the result where they overlap.
        gc->ops->SetSpans(&pix->drawable, gc, src.data(), pts.data(), widths.data(), int(pts.size()), 0);
        EXPECT_EQ(firstDifference(expected, readPixmap(pix)), "") << "alu " << rop.alu;
        server::FreeGC(gc);
    }
}

TEST_F(SpansAndImages, GetSpansReadsWhatIsThereAndZeroOutside) {
    // A window's spans are in screen coordinates.
    const Image8 fb = noiseImage(screen->width, screen->height, 21);
    writePixmap(server::FrameBuffer(screen), fb);
    WindowPtr w = server::CreateWindow(screen->root, 30, 20, 10, 10, 0, InputOutput);
    server::MapWindow(w);
    // Mapping can paint the window's background, so the noise is written again to make the frame
    // buffer equal fb.
    writePixmap(server::FrameBuffer(screen), fb);
    PixmapPtr pix = makePixmap(9, 5);
    const Image8 pixImg = noiseImage(9, 5, 22);
    writePixmap(pix, pixImg);

    struct Source {
        DrawablePtr draw;
        const Image8 *img;
    } const sources[] = {{&w->drawable, &fb}, {&pix->drawable, &pixImg}};
    for (const Source &s : sources) {
        // The same points serve both drawables. On the 9 by 5 pixmap the first span lies wholly
        // outside, the second starts two pixels left of it, and the last has two real pixels, 7
        // and 8, before it runs off the right.
        const DDXPointRec pts[] = {{31, 22}, {-2, 1}, {3, 4}, {7, 0}};
        const int widths[] = {5, 4, 3, 7};
        // Filled with a nonzero byte, so a pixel that should read as zero fails if it was merely
        // left unwritten.
        std::vector<char> out(64, char(0x55));
        screen->GetSpans(s.draw, 6, const_cast<DDXPointPtr>(pts), const_cast<int *>(widths), 4, out.data());
        std::size_t at = 0;
        for (int i = 0; i < 4; ++i) {
            // The 6 passed to GetSpans caps each width: the last span asks for 7 pixels and gets
            // 6, which also sets how far the output advances.
            const int w2 = std::min(widths[i], 6);
            for (int k = 0; k < w2; ++k) {
                const int x = pts[i].x + k, y = pts[i].y;
                const uint8_t want = s.img->contains(x, y) ? s.img->at(x, y) : 0;
                EXPECT_EQ(uint8_t(out[at + k]), want) << "span " << i << " pixel " << k;
            }
            at += pad4(w2);
        }
    }
}

TEST_F(SpansAndImages, PutImageInEachFormat) {
    PixmapPtr pix = makePixmap(28, 16);
    // With x at -3 the first three columns fall off the left edge, so the routine has to start
    // inside the source row.
    const int x = -3, y = 2, w = 25, h = 11, leftPad = 5;
    // Width 25 gives 28 bytes per pixel row. With the left pad a bitmap row has 30 bits, which fit
    // one 32-bit unit, so its stride is 4.
    const std::size_t zStride = pad4(w), bStride = (std::size_t(w + leftPad) + 31) / 32 * 4;
    Rng rng(31);
    std::vector<char> z(zStride * h), bitmap(bStride * h), planes(bStride * h * 8);
    for (auto *buf : {&z, &bitmap, &planes})
        for (char &c : *buf) c = char(rng.next());
    auto bit = [](const std::vector<char> &b, std::size_t at, int i) {
        // Bits count from the least significant end of each byte. After a left pad of 5, pixel 0
        // is bit 5 of byte 0 and pixel 3 is bit 0 of byte 1.
        return (uint8_t(b[at + std::size_t(i >> 3)]) >> (i & 7)) & 1;
    };
    struct Case {
        int format, depth, alu;
        uint32_t pm;
    } const cases[] = {{ZPixmap, 8, GXcopy, ~0u},  {ZPixmap, 8, GXxor, 0x0f},
                       {XYBitmap, 1, GXcopy, ~0u}, {XYBitmap, 1, GXor, 0xf0},
                       {XYPixmap, 8, GXcopy, ~0u}, {XYPixmap, 8, GXequiv, 0x99}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << c.format << " alu " << c.alu);
        GCPtr gc = clippedGC(pix, c.alu, c.pm, 0x5e, 0xa1);
        const Image8 before = noiseImage(28, 16, uint32_t(c.format * 16 + c.alu));
        writePixmap(pix, before);
        Image8 expected = before;
        for (int r = 0; r < h; ++r)
            for (int i = 0; i < w; ++i) {
                const int px = x + i, py = y + r;
                if (!expected.contains(px, py) || !inClip(px, py)) continue;
                uint32_t src = 0;
                if (c.format == ZPixmap) {
                    src = uint8_t(z[std::size_t(r) * zStride + i]);
                } else if (c.format == XYBitmap) {
                    src = bit(bitmap, std::size_t(r) * bStride, leftPad + i) ? 0x5e : 0xa1;
                } else {
                    // Each plane is a complete bitmap of h rows, so plane k starts k * h rows into
                    // the buffer.
                    for (int k = 0; k < 8; ++k)  // plane 7 comes first
                        src |= uint32_t(bit(planes, (std::size_t(k) * h + r) * bStride, leftPad + i)) << (7 - k);
                }
                expected.at(px, py) = modelBlend(c.alu, c.pm, src, expected.at(px, py));
            }
        char *data = c.format == ZPixmap ? z.data() : c.format == XYBitmap ? bitmap.data() : planes.data();
        // The left pad applies to the two bitmap layouts only; for ZPixmap it has to be 0.
        gc->ops->PutImage(&pix->drawable, gc, c.depth, x, y, w, h, c.format == ZPixmap ? 0 : leftPad,
                          c.format, data);
        EXPECT_EQ(firstDifference(expected, readPixmap(pix)), "");
        server::FreeGC(gc);
    }
}

TEST_F(SpansAndImages, GetImageAsPixelsAndAsPlanes) {
    PixmapPtr pix = makePixmap(13, 6);
    const Image8 img = noiseImage(13, 6, 41);
    writePixmap(pix, img);
    const int sx = 2, sy = 1, w = 9, h = 4;
    // Binary 10100110, which selects planes 7, 5, 2 and 1.
    const uint32_t pm = 0xa6;
    // 0x77 has bits outside the plane mask, so a byte left unwritten can never equal a masked
    // pixel.
    std::vector<char> z(pad4(w) * h, char(0x77));
    screen->GetImage(&pix->drawable, sx, sy, w, h, ZPixmap, pm, z.data());
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w; ++i)
            EXPECT_EQ(uint8_t(z[r * pad4(w) + i]), img.at(sx + i, sy + r) & pm);

    // XYPixmap: only the planes of the mask, most significant first.
    const std::size_t stride = 4;
    std::vector<char> xy(stride * h * 4, char(0x77));
    screen->GetImage(&pix->drawable, sx, sy, w, h, XYPixmap, pm, xy.data());
    int k = 0;
    for (int plane = 7; plane >= 0; --plane) {
        // k counts the planes present in the output, not plane numbers: plane 5 is the second one
        // sent, so k is 1 and its rows begin at byte 16.
        if (!((pm >> plane) & 1)) continue;
        for (int r = 0; r < h; ++r)
            for (int i = 0; i < w; ++i) {
                const int got = (uint8_t(xy[(std::size_t(k) * h + r) * stride + i / 8]) >> (i % 8)) & 1;
                EXPECT_EQ(got, (img.at(sx + i, sy + r) >> plane) & 1) << "plane " << plane;
            }
        ++k;
    }
    EXPECT_EQ(k, 4);
}

}  // namespace
}  // namespace em8::test
