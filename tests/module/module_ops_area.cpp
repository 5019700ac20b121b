// The area operations and window hooks: the deferral bracket around each
// host routine, the area each hands to the translation, and the routes
// that translate nothing.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "support/painted_window.h"

namespace em8::test {
namespace {

using observe::Span;
using server::GCValues;

// Fixture for tests that check two things about an operation: the value of the deferral counter
// when a host routine is entered, and the spans that reach the target afterwards. The expected
// boxes show the painted window's origin at screen (100, 50), so window point (10, 20) is screen
// (110, 70).
class AreaOps : public PaintedWindow {
protected:
    // Notes em8to24Defer at the moment each named host routine is entered.
    void watchDeferral() {
        // The callback appends, so a routine entered twice leaves two values, and comparing with a
        // one-element vector checks both the number of entries and the depth. Entries with other
        // names are ignored.
        observe::journal().onRecord = [this](const observe::Entry &e) {
            static const char *const routines[] = {
                "cfbPutImage",     "cfbCopyArea",    "miCopyArea",     "miCopyPlane",
                "cfbPolyFillRect", "miPolyFillRect", "cfbPaintWindow", "cfbRestoreAreas"};
            for (const char *r : routines)
                if (e.name == r) deferAt[e.name].push_back(em8to24Defer);
        };
    }
    // Builds 8-bit ZPixmap data with rows padded to a multiple of 4 bytes. For w = 5, h = 3 and
    // first = 40 the stride is 8 and the bytes run from 40 to 63, so the second row starts at 48.
    // Neighbouring pixels differ, which makes a shifted or skewed translation visible.
    std::vector<char> image(int w, int h, uint8_t first) {
        const int stride = (w + 3) & ~3;
        std::vector<char> bytes(std::size_t(stride) * h);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(first + i);
        return bytes;
    }
    // Keyed by routine name. Looking up a routine that was never entered gives an empty vector, so
    // the comparison fails cleanly instead of reading out of range.
    std::map<std::string, std::vector<int>> deferAt;
};

TEST_F(AreaOps, PutImageTranslatesItsDestinationBoxInScreenCoordinates) {
    auto bytes = image(5, 3, 40);
    JournalScope journal;
    watchDeferral();
    gc->ops->PutImage(winDraw(), gc, 8, 10, 20, 5, 3, 0, ZPixmap, bytes.data());
    journal.stop();
    // A single 1 means the bracket was already open when the renderer drew. The zero on the next
    // line means it was closed again before the operation returned.
    EXPECT_EQ(deferAt["cfbPutImage"], std::vector<int>{1});
    EXPECT_EQ(em8to24Defer, 0);
    EXPECT_EQ(targetSpans("target.SetSpans"), rowsOf({{110, 70, 115, 73}}));
    EXPECT_TRUE(shownInBox({110, 70, 115, 73}));
    // The box is clipped in place: it is both the result and the first operand.
    auto meets = journalEntries({"miIntersect"});
    // Asserted rather than expected, because the lines below index the first entry.
    ASSERT_EQ(meets.size(), 1u);
    EXPECT_EQ(meets[0].args[0], meets[0].args[1]);
    EXPECT_EQ(meets[0].args[2], asArg(rendererPrivOf(gc)->pCompositeClip));
}

TEST_F(AreaOps, PutImageBoxIsClippedToTheCompositeClip) {
    const xRectangle clip{0, 0, 12, 21};  // window coordinates
    server::SetClipRects(gc, 0, 0, std::span(&clip, 1));
    // The box is clipped against the renderer's composite clip, which validation derives from the
    // client clip, so the new rectangles must be validated before drawing.
    server::ValidateGC(winDraw(), gc);
    auto bytes = image(5, 3, 40);
    JournalScope journal;
    gc->ops->PutImage(winDraw(), gc, 8, 10, 20, 5, 3, 0, ZPixmap, bytes.data());
    // The clip ends at screen x = 100 + 12 = 112 and y = 50 + 21 = 71. The image box (110,
    // 70)-(115, 73) is therefore cut to two pixels of a single row.
    EXPECT_EQ(targetSpans("target.SetSpans"), rowsOf({{110, 70, 112, 71}}));
}

TEST_F(AreaOps, CopyIntoAPixmapOrUnrealizedWindowIsLeftToTheGenericCopy) {
    PixmapPtr pix = server::CreatePixmap(screen(), 64, 64, 8);
    server::WindowAttributes attrs;
    attrs.backgroundPixel = 3;
    // Created but never mapped, so it stays unrealized although its parent is the root.
    WindowPtr hidden = server::CreateWindow(root(), 5, 5, 40, 40, 0, InputOutput, attrs);
    for (DrawablePtr dst : {&pix->drawable, &hidden->drawable}) {
        SCOPED_TRACE(dst->type == DRAWABLE_PIXMAP ? "pixmap" : "unrealized window");
        GCPtr copyGC = server::CreateGC(dst);
        server::ValidateGC(dst, copyGC);
        // The map outlives each pass of the loop, so values noted for the pixmap would otherwise
        // be counted again for the window.
        deferAt.clear();
        const std::vector<uint32_t> before = server::TargetPixels(screen());
        JournalScope journal;
        watchDeferral();
        // Called directly rather than through copyGC->ops, so the module's own routine is
        // exercised whichever vector validation gave this GC.
        RegionPtr result = em8to24CopyArea(winDraw(), dst, copyGC, 1, 2, 30, 20, 3, 4);
        journal.stop();
        auto copies = journalEntries({"miCopyArea"});
        ASSERT_EQ(copies.size(), 1u);
        // The generic copy must receive the arguments unchanged, in window coordinates, and its
        // result must come back to the caller as it is.
        const std::vector<std::intptr_t> args{
            asArg(winDraw()), asArg(dst), asArg(copyGC), 1, 2, 30, 20, 3, 4};
        EXPECT_EQ(copies[0].args, args);
        EXPECT_EQ(asArg(result), copies[0].result);
        // Zero, unlike the realized case: this route hands the copy on without opening the
        // bracket.
        EXPECT_EQ(deferAt["miCopyArea"], std::vector<int>{0});
        EXPECT_EQ(journalCount("cfbCopyArea"), 0u);
        EXPECT_EQ(targetCalls(), 0u);
        EXPECT_EQ(server::TargetPixels(screen()), before);
        server::FreeGC(copyGC);
    }
}

TEST_F(AreaOps, CopyIntoARealizedWindowTranslatesTheDestinationOnly) {
    PixmapPtr src = server::CreatePixmap(screen(), 32, 32, 8);
    // The whole source holds one value, so the target pixel checked at the end does not depend on
    // which source offset was copied.
    std::memset(src->devPrivate, 77, std::size_t(src->devKind) * 32);
    JournalScope journal;
    watchDeferral();
    RegionPtr result = gc->ops->CopyArea(&src->drawable, winDraw(), gc, 4, 4, 8, 6, 20, 30);
    journal.stop();
    auto copies = journalEntries({"cfbCopyArea"});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(asArg(result), copies[0].result);
    EXPECT_EQ(deferAt["cfbCopyArea"], std::vector<int>{1});
    // The 8 by 6 copy to window (20, 30) covers screen (120, 80)-(128, 86). The source rectangle
    // at (4, 4) adds no rows of its own.
    EXPECT_EQ(targetSpans("target.SetSpans"), rowsOf({{120, 80, 128, 86}}));
    EXPECT_EQ(server::TargetPixel(screen(), 120, 80), colourOf(77));
}

TEST_F(AreaOps, PlaneCopyDrawsEverywhereButTranslatesOnlyForARealizedWindow) {
    PixmapPtr bits = server::CreatePixmap(screen(), 16, 16, 1);
    // 0x55 sets alternate bits, starting with the lowest. Pixel 0 of each row thus takes the
    // foreground and pixel 1 the background, as the checks for 9 and 4 expect in both halves of
    // the test.
    std::memset(bits->devPrivate, 0x55, std::size_t(bits->devKind) * 16);
    GCValues v;
    v.foreground = 9;
    v.background = 4;
    change(GCForeground | GCBackground, v);

    PixmapPtr pix = server::CreatePixmap(screen(), 16, 16, 8);
    GCPtr pixGC = server::CreateGC(&pix->drawable, GCForeground | GCBackground, v);
    server::ValidateGC(&pix->drawable, pixGC);
    JournalScope journal;
    watchDeferral();
    RegionPtr result =
        em8to24CopyPlane(&bits->drawable, &pix->drawable, pixGC, 0, 0, 8, 8, 0, 0, 1);
    EXPECT_EQ(asArg(result), journalEntries({"miCopyPlane"}).at(0).result);
    // Unlike the area copy, the plane copy opens the bracket for a pixmap too; it is the
    // translation afterwards that is skipped.
    EXPECT_EQ(deferAt["miCopyPlane"], std::vector<int>{1});
    EXPECT_EQ(targetCalls(), 0u);
    EXPECT_EQ(static_cast<uint8_t *>(pix->devPrivate)[0], 9);
    EXPECT_EQ(static_cast<uint8_t *>(pix->devPrivate)[1], 4);
    server::FreeGC(pixGC);

    // Drops the entries of the pixmap copy, so that the span check below sees the window copy
    // alone.
    observe::journal().clear();
    const int skippedBefore = em8to24DeferCnt;
    gc->ops->CopyPlane(&bits->drawable, winDraw(), gc, 0, 0, 8, 4, 2, 3, 1);
    journal.stop();
    EXPECT_EQ(em8to24Defer, 0);
    // Whatever the generic copy drew through the GC's own operations was
    // only counted; the destination box is translated once, afterwards.
    EXPECT_GE(em8to24DeferCnt, skippedBefore);
    EXPECT_EQ(targetSpans("target.SetSpans"), rowsOf({{102, 53, 110, 57}}));
    EXPECT_EQ(server::TargetPixel(screen(), 102, 53), colourOf(9));
    EXPECT_EQ(server::TargetPixel(screen(), 103, 53), colourOf(4));
}

// The solid path fills target spans with one colour; the other cases send translated pixels
// through SetSpans. It takes GXcopy, a full plane mask and FillSolid together. GXclear is rejected
// although its result is also a constant, so the choice follows the GC's function as set, not its
// effect.
TEST_F(AreaOps, RectangleFillsTakeTheSolidPathOnlyForCopiesOfAllPlanes) {
    struct Case {
        const char *name;
        int function;
        uint32_t planemask;
        int fillStyle;
        bool solid;
        const char *drawer;
    };
    const Case cases[] = {
        {"solid copy", GXcopy, ~0u, FillSolid, true, "cfbPolyFillRect"},
        {"solid copy on planes 0-3", GXcopy, 0xffffff0f, FillSolid, false, "cfbPolyFillRect"},
        {"solid that reduces to a copy", GXclear, ~0u, FillSolid, false, "cfbPolyFillRect"},
        {"solid xor", GXxor, ~0u, FillSolid, false, "cfbPolyFillRect"},
        {"tiled", GXcopy, ~0u, FillTiled, false, "cfbPolyFillRect"},
        {"stippled", GXcopy, ~0u, FillStippled, false, "miPolyFillRect"},
        {"opaque stippled", GXcopy, ~0u, FillOpaqueStippled, false, "miPolyFillRect"},
    };
    PixmapPtr tile = server::CreatePixmap(screen(), 4, 4, 8);
    std::memset(tile->devPrivate, 21, std::size_t(tile->devKind) * 4);
    PixmapPtr stipple = server::CreatePixmap(screen(), 8, 8, 1);
    std::memset(stipple->devPrivate, 0x0f, std::size_t(stipple->devKind) * 8);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GCValues v;
        v.function = c.function;
        v.planemask = c.planemask;
        v.fillStyle = c.fillStyle;
        v.foreground = 0x105;  // only the low 8 bits pick the colour
        v.background = 2;
        v.tile = tile;
        v.stipple = stipple;
        // Each case sets every attribute it depends on, so nothing carries over from the case
        // before.
        change(GCFunction | GCPlaneMask | GCFillStyle | GCForeground | GCBackground | GCTile |
                   GCStipple,
               v);
        const xRectangle rects[] = {{5, 6, 7, 3}, {30, 40, 4, 2}};
        JournalScope journal;
        watchDeferral();
        deferAt.clear();
        gc->ops->PolyFillRect(winDraw(), gc, 2, const_cast<xRectangle *>(rects));
        journal.stop();
        EXPECT_EQ(deferAt[c.drawer], std::vector<int>{1});
        const auto rows = rowsOf({{105, 56, 112, 59}, {130, 90, 134, 92}});
        if (c.solid) {
            EXPECT_EQ(targetSpans("target.FillSpans"), rows);
            EXPECT_EQ(journalCount("target.SetSpans"), 0u);
            // 0x105 & 0xff is 5, so the target must show colour 5.
            EXPECT_EQ(server::TargetPixel(screen(), 105, 56), colourOf(5));
        } else {
            EXPECT_EQ(targetSpans("target.SetSpans"), rows);
            EXPECT_EQ(journalCount("target.FillSpans"), 0u);
        }
        EXPECT_TRUE(shownInBox({105, 56, 112, 59}));
        // The region built from the rectangles belongs to the operation, which must release it
        // exactly once on either path.
        EXPECT_EQ(journalCount("miRegionDestroy"), 1u);
    }
}

TEST_F(AreaOps, RectanglesOutsideTheClipStillDrawButTranslateNothing) {
    // Lands on screen (60, 20)-(70, 30), wholly outside the window, so clipping leaves an empty
    // region. The temporary region must still be destroyed.
    const xRectangle rect{-40, -30, 10, 10};
    const int skipped = em8to24DeferCnt;
    JournalScope journal;
    gc->ops->PolyFillRect(winDraw(), gc, 1, const_cast<xRectangle *>(&rect));
    journal.stop();
    EXPECT_EQ(journalCount("cfbPolyFillRect"), 1u);
    EXPECT_EQ(journalCount("miRegionDestroy"), 1u);
    EXPECT_EQ(targetCalls(), 0u);
    EXPECT_EQ(em8to24DeferCnt, skipped);
    // The rectangles are clipped as (result P, clip K, P).
    auto meets = journalEntries({"miIntersect"});
    ASSERT_EQ(meets.size(), 1u);
    EXPECT_EQ(meets[0].args[0], meets[0].args[2]);
    EXPECT_EQ(meets[0].args[1], asArg(rendererPrivOf(gc)->pCompositeClip));

    // Entered while deferred: an empty region reaches no siphon, so even
    // the deferral count stays as it was.
    em8to24Defer = 1;
    gc->ops->PolyFillRect(winDraw(), gc, 1, const_cast<xRectangle *>(&rect));
    em8to24Defer = 0;
    EXPECT_EQ(em8to24DeferCnt, skipped);
}

// Setting the counter to 1 by hand imitates a call made inside another operation's bracket. Each
// operation must bring the counter back to the value it found, not to zero, or the outer bracket
// would end early.
TEST_F(AreaOps, NestedEntryOnlyCountsAndRestoresTheCounter) {
    auto bytes = image(4, 2, 1);
    const xRectangle rect{1, 1, 3, 3};
    PixmapPtr src = server::CreatePixmap(screen(), 8, 8, 8);
    PixmapPtr bits = server::CreatePixmap(screen(), 8, 8, 1);
    PixmapPtr backing = server::CreatePixmap(screen(), kWinW, kWinH, 8);
    // Screen coordinates, as the window hooks take them; the box is window (10, 10)-(14, 12).
    BoxList area({{110, 60, 114, 62}});
    using Op = std::function<void()>;
    const std::pair<const char *, Op> ops[] = {
        {"PutImage",
         [&] { em8to24PutImage(winDraw(), gc, 8, 1, 1, 4, 2, 0, ZPixmap, bytes.data()); }},
        {"CopyArea", [&] { em8to24CopyArea(&src->drawable, winDraw(), gc, 0, 0, 4, 4, 1, 1); }},
        {"PolyFillRect",
         [&] { em8to24PolyFillRect(winDraw(), gc, 1, const_cast<xRectangle *>(&rect)); }},
        {"CopyPlane",
         [&] { em8to24CopyPlane(&bits->drawable, winDraw(), gc, 0, 0, 4, 4, 1, 1, 1); }},
        {"PaintWindow", [&] { em8to24PaintWindow(win, area.region(), PW_BACKGROUND); }},
        {"RestoreAreas", [&] { em8to24RestoreAreas(backing, area.region(), kWinX, kWinY, win); }},
    };
    for (const auto &[name, op] : ops) {
        SCOPED_TRACE(name);
        em8to24Defer = 1;
        const int skipped = em8to24DeferCnt;
        JournalScope journal;
        op();
        journal.stop();
        EXPECT_EQ(em8to24Defer, 1);
        // The operation's own translation is counted; nested drawing may add more.
        EXPECT_GE(em8to24DeferCnt, skipped + 1);
        EXPECT_EQ(targetCalls(), 0u);
        // A deferred translation must stop before it prepares the target's GC, not merely before
        // it draws.
        EXPECT_EQ(journalCount("target.ValidateGC"), 0u);
    }
    // The counter is global, so a value left at 1 would suppress translation in later tests.
    em8to24Defer = 0;
}

TEST_F(AreaOps, StippledFillIsTranslatedOnceAfterItsNestedSpans) {
    PixmapPtr stipple = server::CreatePixmap(screen(), 3, 3, 1);  // not rotatable
    std::memset(stipple->devPrivate, 0x05, std::size_t(stipple->devKind) * 3);
    GCValues v;
    v.fillStyle = FillOpaqueStippled;
    v.stipple = stipple;
    v.foreground = 200;
    v.background = 100;
    change(GCFillStyle | GCStipple | GCForeground | GCBackground, v);
    const xRectangle rect{2, 2, 9, 5};
    const int skipped = em8to24DeferCnt;
    JournalScope journal;
    gc->ops->PolyFillRect(winDraw(), gc, 1, const_cast<xRectangle *>(&rect));
    journal.stop();
    // A higher count shows that the stipple drawing came back through the module's own operations
    // while the bracket was open. The exact number depends on how the host splits the fill, so it
    // is not fixed here.
    EXPECT_GT(em8to24DeferCnt, skipped);
    EXPECT_EQ(targetSpans("target.SetSpans"), rowsOf({{102, 52, 111, 57}}));
    EXPECT_TRUE(shownInBox({102, 52, 111, 57}));
    // Window pixel (2, 2) falls on stipple column 2, and bit 2 of 0x05 is set, so it takes the
    // foreground, 200.
    EXPECT_EQ(server::FrameBufferPixel(screen(), 102, 52), 200);
}

TEST_F(AreaOps, WindowHooksTranslateTheWholeRegionUnclipped) {
    // A window stacked above covers part of the region: the hook's region
    // is the host's to choose and is translated as given.
    WindowPtr above = mappedWindow(kWinX + 10, kWinY + 10, 20, 20, colours->id());
    ASSERT_NE(above, nullptr);
    PixmapPtr backing = server::CreatePixmap(screen(), kWinW, kWinH, 8);
    std::memset(backing->devPrivate, 66, std::size_t(backing->devKind) * kWinH);
    for (int hook = 0; hook < 2; ++hook) {
        SCOPED_TRACE(hook == 0 ? "paint" : "restore");
        BoxList region({{105, 55, 125, 58}, {100, 58, 140, 65}});
        // A shallow copy: it keeps the data pointer, so the later comparison shows whether the
        // hook replaced the caller's rectangle storage.
        const RegionRec before = *region.region();
        JournalScope journal;
        watchDeferral();
        deferAt.clear();
        if (hook == 0)
            em8to24PaintWindow(win, region.region(), PW_BACKGROUND);
        else
            em8to24RestoreAreas(backing, region.region(), kWinX, kWinY, win);
        journal.stop();
        EXPECT_EQ(deferAt[hook == 0 ? "cfbPaintWindow" : "cfbRestoreAreas"], std::vector<int>{1});
        // The upper window covers (110, 60)-(130, 80), which overlaps the second box, yet full
        // rows from 100 to 140 are expected.
        EXPECT_EQ(targetSpans("target.SetSpans"), rowsOf({{105, 55, 125, 58}, {100, 58, 140, 65}}));
        EXPECT_EQ(region.region()->data, before.data);
        EXPECT_EQ(region.region()->data->numRects, 2);
        EXPECT_EQ(journalCount("miIntersect"), 0u);
    }
    // The restore hook runs last, so its backing value 66 is what remains. The point lies in the
    // second box but left of the upper window.
    EXPECT_EQ(server::TargetPixel(screen(), 101, 60), colourOf(66));
}

}  // namespace
}  // namespace em8::test
