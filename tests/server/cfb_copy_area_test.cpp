// Area and plane copies against the per-pixel model: overlapping copies in
// every direction, window sources read only where visible, and the exposed
// part of the destination.  The renderer's copy and the generic one must
// agree on every case.
#include <gtest/gtest.h>

#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

using CopyFn = RegionPtr (*)(DrawablePtr, DrawablePtr, GCPtr, int, int, int, int, int, int);

// Both entries share the CopyFn signature, so each test runs one scenario through either function
// by looping over this table. The name only serves to tell in a failure trace which of the two
// went wrong.
struct CopyImpl {
    const char *name;
    CopyFn copy;
} const copyImpls[] = {{"cfbCopyArea", cfbCopyArea}, {"miCopyArea", miCopyArea}};

// Which destination pixels (drawable coordinates) a returned exposure
// region holds; the region is freed.
ClipModel takeExposures(RegionPtr r) {
    // The boxes are taken out before the region is destroyed, so the returned model stays valid on
    // its own. A caller that wants to know whether the copy returned null has to look at the
    // pointer before calling this, as the random test does.
    ClipModel m = clipOf(r);
    if (r) miRegionDestroy(r);
    return m;
}

class CopyArea : public ServerFixture {
protected:
    // The first two numbers are the screen's width and height. The tests that fill the frame
    // buffer use 96 x 64 noise images, so a change here has to be carried into those literals as
    // well.
    server::ScreenConfig screenConfig() const override { return {96, 64, 100}; }
};

TEST_F(CopyArea, OverlappingCopiesInsideOnePixmapInEveryDirection) {
    // The signs decide which way a copy inside one pixmap has to run. With shift (0, 1), row 5 is
    // written to row 6; going from the top down, the next step would read row 6 after it had been
    // overwritten. Negative shifts need the opposite order, and the purely horizontal ones put the
    // same demand on pixels within a row.
    struct Shift {
        int dx, dy;
    } const shifts[] = {{3, 2}, {-3, -2}, {0, 1}, {0, -1}, {5, 0}, {-5, 0}, {4, -3}, {-4, 3}};
    struct Rop {
        // Only the first entry is a plain store. The other two limit the planes, so the result
        // depends on the old destination: with GXxor and 0x0f the upper four bits of each pixel
        // must come through unchanged.
        int alu;
        uint32_t pm;
    } const rops[] = {{GXcopy, ~0u}, {GXxor, 0x0f}, {GXorInverted, 0xff}};
    const int W = 30, H = 20;
    PixmapPtr pix = makePixmap(W, H);
    // A clip of two boxes, so that some copied pixels are held back.
    const xRectangle clipRects[] = {{0, 0, 30, 12}, {10, 12, 15, 8}};
    for (const CopyImpl &impl : copyImpls)
        for (const Shift &s : shifts)
            for (const Rop &rop : rops) {
                SCOPED_TRACE(::testing::Message() << impl.name << " shift " << s.dx << "," << s.dy
                                                  << " alu " << rop.alu);
                server::GCValues v;
                v.function = rop.alu;
                v.planemask = rop.pm;
                GCPtr gc = makeGC(&pix->drawable, GCFunction | GCPlaneMask, v);
                // The clip is set before ValidateGC, because validation works out the effective
                // clip and picks the drawing functions from the GC's state at that moment. A clip
                // changed afterwards would need another validation before the copy.
                server::SetClipRects(gc, 0, 0, clipRects);
                server::ValidateGC(&pix->drawable, gc);
                // The seed depends on the shift and the raster op but not on the implementation,
                // so both copies start from the same picture. A negative sum just wraps to a large
                // unsigned value.
                const Image8 before = noiseImage(W, H, uint32_t(s.dx * 31 + s.dy + rop.alu));
                writePixmap(pix, before);

                // Source rectangle partly outside the pixmap on one side.
                const int sx = -2, sy = 1, w = 26, h = 18;
                // With shift (3, 2) the destination starts at (1, 3) and ends before (27, 21). Its
                // columns 1 and 2 would come from source columns -2 and -1, which do not exist, so
                // they are expected as exposures where the clip lets them through. Row 20 lies
                // below the pixmap and is dropped.
                const int tx = sx + s.dx, ty = sy + s.dy;
                // These are the clip rectangles again, as corners with exclusive ends instead of
                // sizes: {10, 12, 15, 8} becomes {10, 12, 25, 20}. The two lists must be changed
                // together.
                ClipModel clip{{BoxRec{0, 0, 30, 12}, BoxRec{10, 12, 25, 20}}};
                Image8 expected = before;
                ClipModel missing;
                for (int y = ty; y < ty + h; ++y)
                    for (int x = tx; x < tx + w; ++x) {
                        // A destination pixel outside the pixmap or the clip is neither drawn nor
                        // exposed, so this test comes before the source is looked at.
                        if (!expected.contains(x, y) || !clip.contains(x, y)) continue;
                        const int fx = x - s.dx, fy = y - s.dy;
                        // Source and old destination are both read from the untouched image, never
                        // from the one being built. That makes the model independent of copy
                        // order, which is what an overlapping copy has to achieve. A pixel without
                        // a source becomes a box of one pixel in the missing list.
                        if (before.contains(fx, fy))
                            expected.at(x, y) = modelBlend(rop.alu, rop.pm, before.at(fx, fy),
                                                           before.at(x, y));
                        else
                            missing.boxes.push_back(BoxRec{int16_t(x), int16_t(y), int16_t(x + 1),
                                                           int16_t(y + 1)});
                    }
                const ClipModel exposed =
                    takeExposures(impl.copy(&pix->drawable, &pix->drawable, gc, sx, sy, w, h, tx, ty));
                EXPECT_EQ(firstDifference(expected, readPixmap(pix)), "");
                // The scan goes two pixels beyond the pixmap on all sides, so an exposure reported
                // outside the drawable is caught too. ASSERT ends the test at the first wrong
                // pixel rather than printing up to 816 messages.
                for (int y = -2; y < H + 2; ++y)
                    for (int x = -2; x < W + 2; ++x)
                        ASSERT_EQ(exposed.contains(x, y), missing.contains(x, y)) << x << "," << y;
                server::FreeGC(gc);
            }
}

// A window partly hidden by a sibling on top, with a child inside it:
// copying out of it reads only what is visible (with IncludeInferiors,
// also what its child covers), and reports the rest as exposed.
TEST_F(CopyArea, WindowSourcesAreReadOnlyWhereVisible) {
    // On the screen this window spans (10, 10) to (50, 40), its child (15, 15) to (25, 23), and
    // the cover (35, 25) to (65, 55). The cover is a later sibling and so lies on top, hiding the
    // lower right corner from window position (25, 15) on.
    WindowPtr a = server::CreateWindow(screen->root, 10, 10, 40, 30, 0, InputOutput);
    WindowPtr child = server::CreateWindow(a, 5, 5, 10, 8, 0, InputOutput);
    WindowPtr cover = server::CreateWindow(screen->root, 35, 25, 30, 30, 0, InputOutput);
    server::MapWindow(a);
    server::MapWindow(child);
    server::MapWindow(cover);
    // The noise goes in after the windows are mapped, so that it replaces whatever mapping has
    // painted. The same image later shows that copying out of the window left the screen alone.
    const Image8 screenBefore = noiseImage(96, 64, 5);
    writePixmap(server::FrameBuffer(screen), screenBefore);

    // What of a's inside (window coordinates) may be read.
    auto visible = [&](int x, int y, bool inferiors) {
        // The cover is tested in screen coordinates, while the window's own bounds and the child
        // are tested in window coordinates; the offset of 10 is the window's position on the root.
        const int sx = x + 10, sy = y + 10;
        if (x < 0 || y < 0 || x >= 40 || y >= 30) return false;
        if (sx >= 35 && sy >= 25) return false;  // under the cover
        if (!inferiors && x >= 5 && x < 15 && y >= 5 && y < 13) return false;  // the child
        return true;
    };
    for (const CopyImpl &impl : copyImpls)
        for (int mode : {ClipByChildren, IncludeInferiors}) {
            SCOPED_TRACE(::testing::Message() << impl.name << " mode " << mode);
            PixmapPtr pix = makePixmap(50, 40);
            const Image8 pixBefore = noiseImage(50, 40, 9);
            writePixmap(pix, pixBefore);
            server::GCValues v;
            // The GC belongs to the destination pixmap, which has no children. The mode matters
            // here for the source window: with ClipByChildren the child's 10 x 8 pixels count as
            // unreadable, with IncludeInferiors they are copied like the rest.
            v.subwindowMode = mode;
            GCPtr gc = makeGC(&pix->drawable, GCSubwindowMode, v);
            server::ValidateGC(&pix->drawable, gc);
            // From a at (-3, 2), size 45 × 30, into the pixmap at (1, 4).
            const ClipModel exposed =
                takeExposures(impl.copy(&a->drawable, &pix->drawable, gc, -3, 2, 45, 30, 1, 4));
            Image8 expected = pixBefore;
            for (int y = 4; y < 34; ++y)
                for (int x = 1; x < 46; ++x) {
                    // This undoes the copy's offset: pixmap pixel (1, 4) maps back to window
                    // position (-3, 2). The first three columns, the last two columns and the last
                    // two rows therefore fall outside the 40 x 30 window.
                    const int wx = x - 1 - 3, wy = y - 4 + 2;
                    const bool ok = visible(wx, wy, mode == IncludeInferiors);
                    if (ok) expected.at(x, y) = screenBefore.at(wx + 10, wy + 10);
                    // The destination rectangle lies wholly inside the 50 x 40 pixmap and no
                    // client clip is set, so each of its pixels is either drawn or exposed. That
                    // is why the negation of ok is the complete answer.
                    ASSERT_EQ(exposed.contains(x, y), !ok) << x << "," << y;
                }
            EXPECT_EQ(firstDifference(expected, readPixmap(pix)), "");
            EXPECT_EQ(firstDifference(screenBefore, readPixmap(server::FrameBuffer(screen))), "");
            server::FreeGC(gc);
            server::DestroyPixmap(pix);
        }
}

// Into a window: only its visible inside changes; with exposures off
// nothing is returned.
TEST_F(CopyArea, PixmapIntoAPartlyHiddenWindow) {
    // The window covers (20, 5) to (50, 25) on the screen, and the later sibling hides the part
    // left of column 30 and above row 12. The model below excludes exactly that corner.
    WindowPtr a = server::CreateWindow(screen->root, 20, 5, 30, 20, 0, InputOutput);
    WindowPtr cover = server::CreateWindow(screen->root, 0, 0, 30, 12, 0, InputOutput);
    server::MapWindow(a);
    server::MapWindow(cover);
    PixmapPtr pix = makePixmap(40, 30);
    const Image8 src = noiseImage(40, 30, 3);
    writePixmap(pix, src);
    for (const CopyImpl &impl : copyImpls) {
        const Image8 before = noiseImage(96, 64, 4);
        // The frame buffer is refilled for each implementation; otherwise the second would find
        // the first one's result already in place.
        writePixmap(server::FrameBuffer(screen), before);
        server::GCValues v;
        v.graphicsExposures = false;
        GCPtr gc = makeGC(&a->drawable, GCGraphicsExposures, v);
        server::ValidateGC(&a->drawable, gc);
        // Placing the source at (-4, -2) makes window pixel (0, 0) show source pixel (4, 2). The
        // window needs source columns 4 to 33 and rows 2 to 21, all of which the 40 x 30 pixmap
        // has, so its whole visible part is drawn.
        EXPECT_EQ(impl.copy(&pix->drawable, &a->drawable, gc, 0, 0, 40, 30, -4, -2), nullptr);
        Image8 expected = before;
        for (int y = 5; y < 25; ++y)
            for (int x = 20; x < 50; ++x)
                if (!(x < 30 && y < 12)) expected.at(x, y) = src.at(x - 20 + 4, y - 5 + 2);
        EXPECT_EQ(firstDifference(expected, readPixmap(server::FrameBuffer(screen))), "")
            << impl.name;
        server::FreeGC(gc);
    }
}

TEST_F(CopyArea, CopyPlaneDrawsOneBitPlaneInForegroundAndBackground) {
    PixmapPtr src8 = makePixmap(24, 10);
    const Image8 src = noiseImage(24, 10, 11);
    writePixmap(src8, src);
    PixmapPtr src1 = makePixmap(24, 10, 1);
    const Bitmap bits = noiseBitmap(24, 10, 12);
    writeBitmap(src1, bits);
    PixmapPtr dst = makePixmap(30, 16);
    struct Case {
        // Each row selects one bit of the source. For the depth-8 pixmap that is a bit of the
        // pixel value; the depth-1 pixmap has only plane 0x01.
        PixmapPtr source;
        uint32_t plane;
        int alu;
        uint32_t pm;
    } const cases[] = {{src8, 0x10, GXcopy, ~0u}, {src8, 0x01, GXxor, 0x3f},
                       {src8, 0x80, GXandInverted, ~0u}, {src1, 0x01, GXcopy, ~0u}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "depth " << int(c.source->drawable.depth) << " plane "
                                          << c.plane << " alu " << c.alu);
        server::GCValues v;
        v.function = c.alu;
        v.planemask = c.pm;
        // The selected bit only chooses between these two pixels, and the choice then goes through
        // the raster op and plane mask. In the case with mask 0x3f the top two bits of the
        // destination survive whichever is chosen.
        v.foreground = 0xc3;
        v.background = 0x2d;
        GCPtr gc = makeGC(&dst->drawable, GCFunction | GCPlaneMask | GCForeground | GCBackground, v);
        server::ValidateGC(&dst->drawable, gc);
        const Image8 before = noiseImage(30, 16, c.plane);
        writePixmap(dst, before);
        // Source (2, 1) 24 × 10 into (5, 8): partly outside both drawables.
        const ClipModel exposed = takeExposures(
            gc->ops->CopyPlane(&c.source->drawable, &dst->drawable, gc, 2, 1, 24, 10, 5, 8, c.plane));
        Image8 expected = before;
        // The rectangle would reach row 18, but the destination ends at 16, so the model stops
        // there. Columns 27 and 28 map to source columns 24 and 25, just past the source's edge,
        // and are the only ones exposed; the source rows used, 1 to 8, all exist.
        for (int y = 8; y < 16; ++y)
            for (int x = 5; x < 29; ++x) {
                const int sx = x - 5 + 2, sy = y - 8 + 1;
                const bool readable = sx < 24 && sy < 10;
                ASSERT_EQ(exposed.contains(x, y), !readable) << x << "," << y;
                if (!readable) continue;
                const bool on = c.source == src1 ? bits.at(sx, sy) : (src.at(sx, sy) & c.plane) != 0;
                expected.at(x, y) = modelBlend(c.alu, c.pm, on ? 0xc3 : 0x2d, before.at(x, y));
            }
        EXPECT_EQ(firstDifference(expected, readPixmap(dst)), "");
        server::FreeGC(gc);
    }
    // A plane outside the source's depth, or more than one bit, draws nothing.
    GCPtr gc = makeGC(&dst->drawable);
    server::ValidateGC(&dst->drawable, gc);
    // The destination still holds the last case's result, so its present contents are the
    // reference for the two calls that must not draw.
    const Image8 before = readPixmap(dst);
    EXPECT_EQ(miCopyPlane(&src1->drawable, &dst->drawable, gc, 0, 0, 5, 5, 0, 0, 0x02), nullptr);
    EXPECT_EQ(miCopyPlane(&src8->drawable, &dst->drawable, gc, 0, 0, 5, 5, 0, 0, 0x03), nullptr);
    EXPECT_EQ(firstDifference(before, readPixmap(dst)), "");
    server::FreeGC(gc);
}


// Random layouts: copies between windows (some overlapping, one a child)
// and a pixmap, with random rectangles, raster ops, subwindow modes and a
// client clip; each against the model built pixel by pixel from the
// windows' clip lists.  EM8_SEED picks another base seed.
TEST_F(CopyArea, RandomCopiesMatchTheModel) {
    const uint64_t base = baseSeed(1000);
    for (uint32_t n = 0; n < 60; ++n) {
        // The seed fixes the layout, the GC, the rectangles and the pictures of a round. Since the
        // first round uses the base itself, a seed from a failure trace given as the base repeats
        // that round first.
        const uint32_t seed = uint32_t(base + n);
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        server::ResetServer();
        // The fixture's screen pointer must be replaced after the reset, because window creation
        // and the frame buffer lookups below go through it.
        screen = server::AddScreen(screenConfig());
        Rng rng(seed);
        WindowPtr a = server::CreateWindow(screen->root, rng.range(-5, 30), rng.range(-5, 20),
                                           rng.range(10, 50), rng.range(10, 40), 0, InputOutput);
        WindowPtr b = server::CreateWindow(screen->root, rng.range(0, 60), rng.range(0, 40),
                                           rng.range(10, 40), rng.range(10, 30), 0, InputOutput);
        WindowPtr c = server::CreateWindow(a, rng.range(-3, 10), rng.range(-3, 10), rng.range(4, 20),
                                           rng.range(4, 20), 0, InputOutput);
        for (WindowPtr w : {a, b, c}) server::MapWindow(w);
        PixmapPtr pix = makePixmap(rng.range(10, 50), rng.range(10, 40));
        DrawablePtr drawables[] = {&a->drawable, &b->drawable, &c->drawable, &pix->drawable};
        // Source and destination are drawn independently, so they may be the same drawable, a
        // window and its child, or two overlapping windows. Those combinations are where copies
        // overlap in the frame buffer.
        DrawablePtr src = drawables[rng.range(0, 3)], dst = drawables[rng.range(0, 3)];

        server::GCValues v;
        v.function = rng.range(0, 15);
        v.planemask = rng.next();
        v.subwindowMode = rng.range(0, 1);
        v.graphicsExposures = rng.range(0, 3) != 0;
        GCPtr gc = makeGC(dst, GCFunction | GCPlaneMask | GCSubwindowMode | GCGraphicsExposures, v);
        const xRectangle clipRects[] = {{int16_t(rng.range(-5, 20)), int16_t(rng.range(-5, 20)),
                                         uint16_t(rng.range(0, 40)), uint16_t(rng.range(0, 40))},
                                        {int16_t(rng.range(-5, 20)), int16_t(rng.range(-5, 20)),
                                         uint16_t(rng.range(0, 40)), uint16_t(rng.range(0, 40))}};
        const bool clipped = rng.range(0, 1);
        const int clipX = rng.range(-4, 4), clipY = rng.range(-4, 4);
        // The rectangles and the clip origin are drawn from the generator even when no clip is
        // set, so the values after them do not depend on this choice. Sizes may be 0, which leaves
        // a rectangle that admits nothing.
        if (clipped) server::SetClipRects(gc, clipX, clipY, clipRects);
        server::ValidateGC(dst, gc);

        const int sx = rng.range(-10, 40), sy = rng.range(-10, 30);
        // A width or height of 0 is a valid case: the model's loops then do not run, nothing is
        // missing, and a null region is expected.
        const int w = rng.range(0, 50), h = rng.range(0, 40);
        const int dx = rng.range(-10, 40), dy = rng.range(-10, 30);

        // Pixel stores of both drawables, in absolute coordinates.
        auto store = [&](DrawablePtr d) {
            // All windows share the frame buffer, while a pixmap has its own pixels. The cast
            // works because the drawable is the first member of the pixmap record; the window cast
            // below relies on the same layout.
            return d->type == DRAWABLE_PIXMAP ? reinterpret_cast<PixmapPtr>(d) : server::FrameBuffer(screen);
        };
        const Image8 fbBefore = noiseImage(96, 64, seed);
        const Image8 pixBefore = noiseImage(pix->drawable.width, pix->drawable.height, seed + 1);
        // Which absolute pixels of a drawable may be read or written.
        auto readable = [&](DrawablePtr d, int x, int y) {
            if (d->type == DRAWABLE_PIXMAP) return x >= 0 && y >= 0 && x < d->width && y < d->height;
            auto *win = reinterpret_cast<WindowPtr>(d);
            // The clip list leaves out what children cover, so it serves only for ClipByChildren.
            // The border clip still contains those areas but also the window's border, which the
            // intersection with the window's inside size removes.
            if (v.subwindowMode == IncludeInferiors)
                return clipOf(&win->borderClip).contains(x, y) && clipOf(&win->winSize).contains(x, y);
            return clipOf(&win->clipList).contains(x, y);
        };
        auto writable = [&](int x, int y) {
            // Visibility limits writing just as it limits reading, with the client clip on top.
            // The clip is relative to the drawable and the clip origin: for a window at x 20, clip
            // origin 3 and a rectangle at 5 with width 10, columns 28 to 37 may be written.
            if (!readable(dst, x, y)) return false;
            if (!clipped) return true;
            const int cx = x - dst->x - clipX, cy = y - dst->y - clipY;
            for (const xRectangle &r : clipRects)
                if (cx >= r.x && cy >= r.y && cx < r.x + r.width && cy < r.y + r.height) return true;
            return false;
        };
        // The source stays a reference to the picture before the copy, while the expected image is
        // a separate copy. Even when both stand for the frame buffer, drawn pixels never feed back
        // into the source.
        const Image8 &srcImg = store(src) == pix ? pixBefore : fbBefore;
        Image8 expected = store(dst) == pix ? pixBefore : fbBefore;
        ClipModel missing;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int tx = dst->x + dx + x, ty = dst->y + dy + y;
                const int fx = src->x + sx + x, fy = src->y + sy + y;
                if (!writable(tx, ty)) continue;
                if (readable(src, fx, fy) && srcImg.contains(fx, fy))
                    expected.at(tx, ty) = modelBlend(v.function, v.planemask, srcImg.at(fx, fy), expected.at(tx, ty));
                else
                    missing.boxes.push_back(BoxRec{int16_t(tx - dst->x), int16_t(ty - dst->y),
                                                   int16_t(tx - dst->x + 1), int16_t(ty - dst->y + 1)});
            }
        for (const CopyImpl &impl : copyImpls) {
            SCOPED_TRACE(impl.name);
            writePixmap(server::FrameBuffer(screen), fbBefore);
            writePixmap(pix, pixBefore);
            const RegionPtr r = impl.copy(src, dst, gc, sx, sy, w, h, dx, dy);
            // This must come before takeExposures, which frees the region. A null result is
            // required both when exposures are off and when they are on but nothing was missing;
            // an empty region in its place counts as an error.
            EXPECT_EQ(r == nullptr, !v.graphicsExposures || missing.boxes.empty());
            const ClipModel exposed = takeExposures(r);
            EXPECT_EQ(firstDifference(expected, readPixmap(store(dst))), "");
            if (store(dst) != pix) {
                EXPECT_EQ(firstDifference(pixBefore, readPixmap(pix)), "");
            }
            if (!v.graphicsExposures) continue;
            // Exposures are relative to the destination drawable. The copied rectangle can reach
            // from -10 to column 89 and row 69, so this range holds every possible pixel of it and
            // a margin for stray ones.
            for (int y = -12; y < 75; ++y)
                for (int x = -12; x < 100; ++x)
                    ASSERT_EQ(exposed.contains(x, y), missing.contains(x, y)) << x << "," << y;
        }
        server::FreeGC(gc);
    }
}

}  // namespace
}  // namespace em8::test
