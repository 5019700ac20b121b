// GC plumbing: client clips in each form, composite clips of windows and
// pixmaps, component copies, and private copies of operation vectors.
#include <gtest/gtest.h>

#include <cstring>

#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

// Drives the GC functions through a small server fixture and checks the results in the GC's own
// fields, in its private record and in the journal of recorded calls. Clip tests set up windows or
// pixmaps, validate the GC against a drawable, then compare the composite clip pixel by pixel with
// a predicate in screen coordinates. Validation has to come first, since that is when the
// composite clip is worked out. The other tests follow ownership: reference counts, separate
// copies and what is released when a GC is freed.
cfbPrivGCPtr privOf(GCPtr gc) { return static_cast<cfbPrivGCPtr>(gc->devPrivates[cfbGCPrivateIndex]); }

class GCPlumbing : public ServerFixture {
protected:
    server::ScreenConfig screenConfig() const override { return {80, 60, 0}; }

    // Compares the composite clip with a predicate over screen pixels.
    template <class Inside>
    void expectComposite(GCPtr gc, Inside inside) {
        // The scan runs past all four edges of the 80 by 60 screen, so a clip that leaks outside
        // it also fails. A failed assertion leaves only this helper, and the calling test carries
        // on.
        const ClipModel clip = clipOf(privOf(gc)->pCompositeClip);
        for (int y = -5; y < 70; ++y)
            for (int x = -5; x < 90; ++x)
                ASSERT_EQ(clip.contains(x, y), inside(x, y)) << x << "," << y;
    }
};

TEST_F(GCPlumbing, ClientClipInEachFormMovesWithTheClipOrigin) {
    WindowPtr w = server::CreateWindow(screen->root, 9, 5, 40, 30, 0, InputOutput);
    server::MapWindow(w);
    // Given as x, y, width, height: the second covers x 3 to 10 and y 2 to 10, which is the box
    // {3, 2, 11, 11} used below. The two overlap, so every form has to yield their union.
    const xRectangle rects[] = {{0, 0, 6, 4}, {3, 2, 8, 9}};
    // The same two rectangles as a depth-1 clip mask.
    PixmapPtr mask = makePixmap(12, 12, 1);
    Bitmap bits{12, 12, std::vector<uint8_t>(144)};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            bits.bits[y * 12 + x] = ClipModel{{BoxRec{0, 0, 6, 4}, BoxRec{3, 2, 11, 11}}}.contains(x, y);
    writeBitmap(mask, bits);
    const int ox = 4, oy = -1;

    for (int type : {CT_UNSORTED, CT_YXBANDED, CT_REGION, CT_PIXMAP}) {
        SCOPED_TRACE(::testing::Message() << "type " << type);
        GCPtr gc = makeGC(&w->drawable);
        void *value = nullptr;
        if (type == CT_REGION) {
            value = miRectsToRegion(2, const_cast<xRectangle *>(rects), CT_UNSORTED);
        } else if (type == CT_PIXMAP) {
            ++mask->refcnt;  // the clip takes this reference
            value = mask;
        } else {
            // The clip takes over this array, so it must come from the server's allocator; the
            // test never frees it.
            value = Xalloc(sizeof rects);
            std::memcpy(value, rects, sizeof rects);
        }
        gc->clipOrg = DDXPointRec{int16_t(ox), int16_t(oy)};
        gc->funcs->ChangeClip(gc, type, value, 2);
        // Whatever form the client passed, the GC ends up holding a region.
        EXPECT_EQ(gc->clientClipType, unsigned(CT_REGION));
        server::ValidateGC(&w->drawable, gc);
        expectComposite(gc, [&](int x, int y) {
            // Undoes the window origin (9, 5) and the clip origin (4, -1). Screen pixel (13, 4) is
            // the clip's (0, 0), but it lies above the window, so the clip's top row is lost and y
            // = 5 shows clip row 1.
            const int cx = x - 9 - ox, cy = y - 5 - oy;
            return x >= 9 && y >= 5 && x < 49 && y < 35 &&
                   ClipModel{{BoxRec{0, 0, 6, 4}, BoxRec{3, 2, 11, 11}}}.contains(cx, cy);
        });
        gc->funcs->DestroyClip(gc);
        EXPECT_EQ(gc->clientClipType, unsigned(CT_NONE));
        EXPECT_EQ(gc->clientClip, nullptr);
        server::FreeGC(gc);
    }
    // The reference added for the pixmap form is gone again, leaving only the test's own.
    EXPECT_EQ(mask->refcnt, 1);
    server::DestroyPixmap(mask);
}

TEST_F(GCPlumbing, CompositeClipOfWindowsAndPixmaps) {
    WindowPtr a = server::CreateWindow(screen->root, 10, 10, 40, 30, 0, InputOutput);
    WindowPtr child = server::CreateWindow(a, 5, 5, 10, 8, 0, InputOutput);
    WindowPtr cover = server::CreateWindow(screen->root, 35, 25, 30, 30, 0, InputOutput);
    for (WindowPtr w : {a, child, cover}) server::MapWindow(w);
    // The later sibling starts at (35, 25) and reaches beyond the far corner of a, so only its
    // left and top edges matter here.
    auto inA = [](int x, int y) { return x >= 10 && y >= 10 && x < 50 && y < 40 && !(x >= 35 && y >= 25); };
    auto inChild = [](int x, int y) { return x >= 15 && y >= 15 && x < 25 && y < 23; };

    // By default a window's mapped children are cut out of its clip; IncludeInferiors below keeps
    // them in.
    GCPtr byChildren = makeGC(&a->drawable);
    server::ValidateGC(&a->drawable, byChildren);
    expectComposite(byChildren, [&](int x, int y) { return inA(x, y) && !inChild(x, y); });

    server::GCValues v;
    v.subwindowMode = IncludeInferiors;
    GCPtr inferiors = makeGC(&a->drawable, GCSubwindowMode, v);
    server::ValidateGC(&a->drawable, inferiors);
    expectComposite(inferiors, inA);

    PixmapPtr pix = makePixmap(20, 10);
    GCPtr onPixmap = makeGC(&pix->drawable);
    // With clip origin 3 the rectangle spans x -2 to 9 and y 2 to 31; the 20 by 10 pixmap trims
    // that to x 0 to 9 and y 2 to 9.
    const xRectangle r[] = {{-5, 2, 12, 30}};
    server::SetClipRects(onPixmap, 3, 0, r);
    server::ValidateGC(&pix->drawable, onPixmap);
    expectComposite(onPixmap, [](int x, int y) { return x >= 0 && x < 10 && y >= 2 && y < 10; });
    EXPECT_EQ(privOf(onPixmap)->oneRect, 1);

    // Moving the window moves the clip at the next validation.
    server::MoveWindow(cover, 60, 50);
    // At (60, 50) the sibling is clear of a, which ends at (50, 40). The GC itself was not
    // changed, so validation has to notice the window's new clip.
    server::ValidateGC(&a->drawable, inferiors);
    expectComposite(inferiors, [](int x, int y) { return x >= 10 && y >= 10 && x < 50 && y < 40; });
    for (GCPtr gc : {byChildren, inferiors, onPixmap}) server::FreeGC(gc);
}

TEST_F(GCPlumbing, CopyGCCopiesOnlyTheNamedComponents) {
    PixmapPtr tile = makePixmap(3, 3);
    server::GCValues v;
    v.function = GXxor;
    v.foreground = 17;
    v.background = 18;
    v.lineWidth = 5;
    v.tile = tile;
    v.dashes = {2, 3, 4};
    GCPtr src = makeGC(rootDrawable(), GCFunction | GCForeground | GCBackground | GCLineWidth |
                                           GCTile | GCDashList, v);
    const xRectangle r[] = {{1, 2, 3, 4}};
    server::SetClipRects(src, 7, 8, r);
    GCPtr dst = makeGC();
    // Cleared so that the bits checked later can only come from CopyGC.
    dst->stateChanges = 0;
    // Background and line width are set in src but left out here, to show that they stay behind.
    const uint32_t mask = GCFunction | GCForeground | GCTile | GCClipMask | GCDashList;
    dst->funcs->CopyGC(src, mask, dst);
    EXPECT_EQ(dst->alu, GXxor);
    EXPECT_EQ(dst->fgPixel, 17u);
    EXPECT_EQ(dst->bgPixel, 1u);  // not named: the default stays
    EXPECT_EQ(dst->lineWidth, 0);
    EXPECT_EQ(dst->tile, tile);
    EXPECT_FALSE(dst->tileIsPixel);
    EXPECT_EQ(tile->refcnt, 3);  // ours, src's and dst's
    ASSERT_EQ(dst->numInDashList, 3);
    EXPECT_EQ(dst->dash[2], 4);
    // Each GC needs its own dash array, since each is freed separately.
    EXPECT_NE(dst->dash, src->dash);
    EXPECT_EQ(dst->stateChanges & mask, mask);
    ASSERT_EQ(dst->clientClipType, unsigned(CT_REGION));
    EXPECT_NE(dst->clientClip, src->clientClip);  // a copy, freed with each GC
    EXPECT_EQ(clipOf(static_cast<RegionPtr>(dst->clientClip)).boxes.size(), 1u);
    server::FreeGC(src);
    server::FreeGC(dst);
    EXPECT_EQ(tile->refcnt, 1);
    server::DestroyPixmap(tile);
}

TEST_F(GCPlumbing, OperationVectorCopiesAreReleasedOnceAndSharedOnesNever) {
    startJournal();
    GCOps *copy = miCreateGCOps(&cfbNonTEOps);
    ASSERT_NE(copy, nullptr);
    // A nonzero devPrivate marks a private copy that may be freed; the shared table keeps 0.
    EXPECT_EQ(copy->devPrivate, 1);
    EXPECT_EQ(copy->PutImage, cfbNonTEOps.PutImage);
    EXPECT_EQ(copy->PushPixels, cfbNonTEOps.PushPixels);
    miDestroyGCOps(copy);  // freed (ASan reports a leak or double free otherwise)
    // Destroying the shared table or null must do nothing, yet both calls are still journalled.
    miDestroyGCOps(const_cast<GCOps *>(&cfbNonTEOps));
    miDestroyGCOps(nullptr);
    EXPECT_EQ(cfbNonTEOps.devPrivate, 0);
    const auto destroys = journal().named("miDestroyGCOps");
    ASSERT_EQ(destroys.size(), 3u);
    // The second recorded argument is the vector's devPrivate: 1 for the copy, 0 for the shared
    // table.
    EXPECT_EQ(destroys[0].args, (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(copy), 1}));
    EXPECT_EQ(destroys[1].args[1], 0);
    EXPECT_EQ(journal().named("miCreateGCOps")[0].result, reinterpret_cast<std::intptr_t>(copy));

    faults().createGCOps.arm();
    EXPECT_EQ(miCreateGCOps(&cfbNonTEOps), nullptr);
}

TEST_F(GCPlumbing, CreateGCSetsUpTheRendererAndFailsCleanly) {
    GCPtr gc = makeGC();
    EXPECT_EQ(gc->ops, &cfbNonTEOps);
    EXPECT_EQ(gc->funcs->ValidateGC, cfbValidateGC);
    EXPECT_EQ(gc->funcs->DestroyGC, miDestroyGC);
    EXPECT_EQ(gc->miTranslate, 1u);
    EXPECT_EQ(privOf(gc)->rop, GXcopy);
    server::FreeGC(gc);

    // The armed fault makes the renderer's setup fail; CreateGC must then return null after a
    // single attempt.
    faults().cfbCreateGC.arm();
    startJournal();
    EXPECT_EQ(server::CreateGC(rootDrawable()), nullptr);
    const auto calls = journal().named("cfbCreateGC");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result, 0);
}

// A rotated pattern made by validation goes back through the screen's
// DestroyPixmap when the GC is destroyed.
TEST_F(GCPlumbing, DestroyGCReleasesTheRotatedPattern) {
    PixmapPtr tile = makePixmap(2, 2);
    server::GCValues v;
    v.fillStyle = FillTiled;
    v.tile = tile;
    PixmapPtr pix = makePixmap(8, 8);
    GCPtr gc = makeGC(&pix->drawable, GCFillStyle | GCTile, v);
    server::ValidateGC(&pix->drawable, gc);
    // Read before the GC is freed, because its private record goes with it.
    PixmapPtr rotated = privOf(gc)->pRotatedPixmap;
    ASSERT_NE(rotated, nullptr);
    // The 2-pixel-wide tile has become a pattern 4 pixels wide, held in a pixmap of its own.
    EXPECT_EQ(rotated->drawable.width, 4);
    startJournal();
    server::FreeGC(gc);
    bool released = false;
    // Other pixmaps may be destroyed along the way, so the pattern is looked for by its address.
    for (const auto &e : journal().named("cfbDestroyPixmap"))
        released |= e.args[0] == reinterpret_cast<std::intptr_t>(rotated);
    EXPECT_TRUE(released);
    EXPECT_EQ(tile->refcnt, 1);
    server::DestroyPixmap(tile);
}

}  // namespace
}  // namespace em8::test
