// GC validation: the plain and the translating state, the change-mask
// flags, the line and span tables, stipple widening and pattern rotation,
// observed through the journal and the GC's slots and private records.
#include <cstring>

#include "support/module_fixture.h"
// After the fixture: the host headers define None, which gtest also uses.
#include "support/gc_access.h"

namespace em8::test {
namespace {

using server::GCValues;

class Validate : public ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        win = mappedWindow(30, 20, 100, 80);
        ASSERT_NE(win, nullptr);
    }
    DrawablePtr winDraw() { return &win->drawable; }

    // A GC validated against the window with every component, as the host
    // does for a new GC.
    GCPtr validatedGC(uint32_t mask = 0, const GCValues &values = {}) {
        GCPtr gc = server::CreateGC(winDraw(), mask, values);
        EXPECT_NE(gc, nullptr);
        server::ValidateGC(winDraw(), gc);
        return gc;
    }
    // Changes components and validates against the window with exactly
    // those bits.
    void change(GCPtr gc, uint32_t mask, const GCValues &values) {
        ASSERT_TRUE(server::ChangeGC(gc, mask, values));
        server::ValidateGC(winDraw(), gc);
    }
    PixmapPtr bitmap(int width, int height = 4) {
        return server::CreatePixmap(screen(), width, height, 1);
    }
    PixmapPtr tile(int width, int height = 4) {
        return server::CreatePixmap(screen(), width, height, 8);
    }

    WindowPtr win = nullptr;
};

TEST_F(Validate, PlainStateOnPixmapsAndReturnToWindowWithAllComponents) {
    PixmapPtr pix = server::CreatePixmap(screen(), 16, 16, 8);
    PixmapPtr stipple = bitmap(8);
    GCValues v;
    v.stipple = stipple;
    GCPtr gc = server::CreateGC(&pix->drawable, GCStipple, v);
    ASSERT_NE(gc, nullptr);
    ASSERT_TRUE(sharesModuleOps(gc));

    JournalScope journal;
    em8to24ValidateGC(gc, GCForeground, &pix->drawable);
    EXPECT_EQ(gc->ops, &cfbNonTEOps);
    EXPECT_EQ(gc->stateChanges, GCAllBits);
    EXPECT_EQ(modulePrivOf(gc)->plainOpsType, DRAWABLE_PIXMAP);
    auto calls = journalEntries({"cfbValidateGC"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], std::intptr_t(GCAllBits));
    // Nothing of the window path: no table check, no composite clip.
    EXPECT_EQ(journalCount("LookupIDByType"), 0u);
    EXPECT_EQ(journalCount("miComputeCompositeClip"), 0u);

    // Again on a pixmap, and on an undrawable window: the host's mask goes
    // through unchanged and the recorded type stays.
    WindowPtr inputOnly = server::CreateWindow(root(), 0, 0, 10, 10, 0, InputOnly);
    observe::journal().clear();
    gc->stateChanges = 0;
    em8to24ValidateGC(gc, GCLineWidth, &pix->drawable);
    em8to24ValidateGC(gc, GCForeground, &inputOnly->drawable);
    calls = journalEntries({"cfbValidateGC"});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[1], std::intptr_t(GCLineWidth));
    EXPECT_EQ(calls[1].args[1], std::intptr_t(GCForeground));
    EXPECT_EQ(modulePrivOf(gc)->plainOpsType, DRAWABLE_PIXMAP);
    EXPECT_EQ(gc->stateChanges, 0u);
    EXPECT_EQ(journalCount("miDestroyGCOps"), 0u);

    // Back on a window with an empty mask: every component is processed.
    observe::journal().clear();
    PixmapPtr stippleBefore = gc->stipple;
    em8to24ValidateGC(gc, 0, winDraw());
    EXPECT_EQ(modulePrivOf(gc)->plainOpsType, 0);
    EXPECT_EQ(gc->miTranslate, 1u);
    ASSERT_NE(gc->ops, &em8to24Ops);
    EXPECT_EQ(gc->ops->devPrivate, 1);
    EXPECT_EQ(journalCount("miDestroyGCOps"), 1u);
    EXPECT_EQ(journalCount("miComputeCompositeClip"), 1u);
    EXPECT_EQ(journalCount("cfbCopyPixmap"), 1u);  // the 8-wide stipple is widened again
    EXPECT_EQ(journalCount("cfbPadPixmap"), 1u);
    EXPECT_NE(gc->stipple, stippleBefore);
    EXPECT_EQ(gc->stipple->drawable.width, 32);
    EXPECT_EQ(journalCount("cfbValidateGC"), 0u);
    server::FreeGC(gc);
}

TEST_F(Validate, LeavingForAPixmapReleasesThePrivateVector) {
    GCPtr gc = validatedGC();
    GCOps *privateOps = gc->ops;
    ASSERT_EQ(privateOps->devPrivate, 1);
    PixmapPtr pix = server::CreatePixmap(screen(), 16, 16, 8);
    JournalScope journal;
    server::ValidateGC(&pix->drawable, gc);
    auto released = journalEntries({"miDestroyGCOps"});
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].args[0], asArg(privateOps));
    EXPECT_EQ(gc->ops, &cfbNonTEOps);
    server::FreeGC(gc);
}

// A fresh GC that the host has already matched to the window: same serial,
// same origin, nothing validated yet, the shared vector.
class ValidateMatched : public Validate {
protected:
    GCPtr matchedGC() {
        GCPtr gc = server::CreateGC(winDraw());
        gc->serialNumber = win->drawable.serialNumber | ~DRAWABLE_SERIAL_BITS;
        gc->lastWinOrg = {win->drawable.x, win->drawable.y};
        gc->stateChanges = 0;
        return gc;
    }
};

TEST_F(ValidateMatched, ChangesThatNeedNoSlotKeepTheSharedVector) {
    struct Case {
        const char *name;
        uint32_t mask;
        GCValues values;
        bool shared;
    };
    GCValues fg;
    fg.foreground = 7;
    GCValues font;
    font.font = server::BuiltinFont();
    GCValues pm;
    pm.planemask = ~0u;  // the reduced raster op stays GXcopy
    const Case cases[] = {
        {"empty mask", 0, {}, true},
        {"foreground only", GCForeground, fg, true},
        {"font only", GCFont, font, true},
        {"plane mask only", GCPlaneMask, pm, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GCPtr gc = matchedGC();
        ASSERT_TRUE(server::ChangeGC(gc, c.mask, c.values));
        const em8to24GCPrivRec privBefore = *modulePrivOf(gc);
        const uint8_t ropBefore = rendererPrivOf(gc)->rop;
        JournalScope journal;
        em8to24ValidateGC(gc, c.mask, winDraw());
        journal.stop();
        // The table check runs on every window validation.
        EXPECT_EQ(journalCount("LookupIDByType"), 1u);
        EXPECT_EQ(journalCount("miComputeCompositeClip"), 0u);
        EXPECT_EQ(sharesModuleOps(gc), c.shared);
        if (!c.shared) {
            // A copy, with no slot changed.
            EXPECT_EQ(gc->ops->devPrivate, 1);
            EXPECT_EQ(std::memcmp(gc->ops, &em8to24Ops, offsetof(GCOps, devPrivate)), 0);
        }
        EXPECT_EQ(modulePrivOf(gc)->FillSpans, privBefore.FillSpans);
        EXPECT_EQ(rendererPrivOf(gc)->rop, ropBefore);
        server::FreeGC(gc);
    }
}

TEST_F(ValidateMatched, PatternOriginAloneRotatesAgainWithoutChoosingAFiller) {
    GCPtr gc = matchedGC();
    GCValues v;
    v.fillStyle = FillTiled;
    v.tile = tile(4);
    ASSERT_TRUE(server::ChangeGC(gc, GCFillStyle | GCTile, v));
    em8to24ValidateGC(gc, GCFillStyle | GCTile, winDraw());
    ASSERT_NE(rendererPrivOf(gc)->pRotatedPixmap, nullptr);
    GCOps *opsBefore = gc->ops;
    GCOps slotsBefore = *gc->ops;
    // A marker filler that a re-choice would overwrite.
    modulePrivOf(gc)->FillSpans = cfbSolidSpansXor;

    v.tsXOrigin = 3;
    ASSERT_TRUE(server::ChangeGC(gc, GCTileStipXOrigin, v));
    JournalScope journal;
    em8to24ValidateGC(gc, GCTileStipXOrigin, winDraw());
    auto rotations = journalEntries({"cfbCopyRotatePixmap"});
    ASSERT_EQ(rotations.size(), 1u);
    EXPECT_EQ(rotations[0].args[2], 3 + win->drawable.x);
    EXPECT_EQ(rotations[0].args[3], win->drawable.y);
    EXPECT_EQ(modulePrivOf(gc)->FillSpans, cfbSolidSpansXor);
    EXPECT_EQ(gc->ops, opsBefore);
    EXPECT_EQ(std::memcmp(gc->ops, &slotsBefore, sizeof(GCOps)), 0);
    EXPECT_EQ(journalCount("miCreateGCOps"), 0u);
    server::FreeGC(gc);
}

TEST_F(ValidateMatched, PlaneMaskCountsOnlyItsLowByte) {
    // Planes above the 8 of this screen decide nothing: 0x1ff is a full
    // plane mask for the reduced raster op and for the solid fast path.
    GCPtr gc = matchedGC();
    gc->planemask = 0x1ff;
    em8to24ValidateGC(gc, GCFillStyle | GCPlaneMask, winDraw());
    EXPECT_EQ(rendererPrivOf(gc)->rop, GXcopy);
    EXPECT_EQ(modulePrivOf(gc)->FillSpans, cfbSolidSpansCopy);
    EXPECT_EQ(gc->ops->FillSpans, em8to24SolidFillSpans);
    server::FreeGC(gc);
}

TEST_F(Validate, SpanTable) {
    struct Case {
        const char *name;
        int fillStyle;
        int function;
        uint32_t planemask;
        int tileWidth;     // 0: a tile given as a pixel
        int stippleWidth;  // 0: no stipple
        FillSpansProc filler;
        FillSpansProc slot;
        bool rotated;
    };
    const FillSpansProc gen = em8to24GenFillSpans;
    const Case cases[] = {
        {"solid copy", FillSolid, GXcopy, ~0u, 0, 0, cfbSolidSpansCopy, em8to24SolidFillSpans,
         false},
        {"solid copy, partial planes", FillSolid, GXcopy, 0xffffff0f, 0, 0, cfbSolidSpansGeneral,
         gen, false},
        {"solid reduced to copy", FillSolid, GXclear, ~0u, 0, 0, cfbSolidSpansCopy, gen, false},
        {"solid xor", FillSolid, GXxor, ~0u, 0, 0, cfbSolidSpansXor, gen, false},
        {"solid general", FillSolid, GXand, ~0u, 0, 0, cfbSolidSpansGeneral, gen, false},
        {"tile 4 copy", FillTiled, GXcopy, ~0u, 4, 0, cfbTile32FSCopy, gen, true},
        {"tile 4 xor", FillTiled, GXxor, ~0u, 4, 0, cfbTile32FSGeneral, gen, true},
        {"tile 4 partial planes", FillTiled, GXcopy, 0xfffffff0, 4, 0, cfbTile32FSGeneral, gen,
         true},
        {"tile 1", FillTiled, GXcopy, ~0u, 1, 0, cfbTile32FSCopy, gen, true},
        {"tile 8", FillTiled, GXcopy, ~0u, 8, 0, cfbUnnaturalTileFS, gen, false},
        {"tile 3", FillTiled, GXcopy, ~0u, 3, 0, cfbUnnaturalTileFS, gen, false},
        {"tile pixel", FillTiled, GXcopy, ~0u, 0, 0, cfbUnnaturalTileFS, gen, false},
        {"stipple 32", FillStippled, GXcopy, ~0u, 0, 32, cfb8Stipple32FS, gen, true},
        {"stipple 8", FillStippled, GXcopy, ~0u, 0, 8, cfb8Stipple32FS, gen, true},
        {"stipple 33", FillStippled, GXcopy, ~0u, 0, 33, cfbUnnaturalStippleFS, gen, false},
        {"stipple 3", FillStippled, GXcopy, ~0u, 0, 3, cfbUnnaturalStippleFS, gen, false},
        {"no stipple", FillStippled, GXcopy, ~0u, 0, 0, cfbUnnaturalStippleFS, gen, false},
        {"opaque stipple 16", FillOpaqueStippled, GXxor, ~0u, 0, 16, cfb8OpaqueStipple32FS, gen,
         true},
        {"opaque stipple 5", FillOpaqueStippled, GXcopy, ~0u, 0, 5, cfbUnnaturalStippleFS, gen,
         false},
        {"opaque, no stipple", FillOpaqueStippled, GXcopy, ~0u, 0, 0, cfbUnnaturalStippleFS, gen,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GCValues v;
        v.fillStyle = c.fillStyle;
        v.function = c.function;
        v.planemask = c.planemask;
        v.foreground = 5;  // so that no function but the copies reduces to a copy
        uint32_t mask = GCFillStyle | GCFunction | GCPlaneMask | GCForeground;
        if (c.fillStyle == FillTiled) {
            v.tile = c.tileWidth ? tile(c.tileWidth) : nullptr;
            mask |= GCTile;
        }
        if (c.stippleWidth) {
            v.stipple = bitmap(c.stippleWidth);
            mask |= GCStipple;
        }
        GCPtr gc = validatedGC(mask, v);
        EXPECT_EQ(modulePrivOf(gc)->FillSpans, c.filler);
        EXPECT_EQ(gc->ops->FillSpans, c.slot);
        EXPECT_EQ(gc->ops->PolyFillRect, em8to24PolyFillRect);
        EXPECT_EQ(gc->ops->PushPixels, mfbPushPixels);
        EXPECT_EQ(rendererPrivOf(gc)->pRotatedPixmap != nullptr, c.rotated);
        // The span setter and image put of the record are never re-chosen.
        EXPECT_EQ(modulePrivOf(gc)->SetSpans, cfbSetSpans);
        EXPECT_EQ(modulePrivOf(gc)->PutImage, cfbPutImage);
        server::FreeGC(gc);
    }
}

TEST_F(Validate, LineTable) {
    using LineProc = void (*)(DrawablePtr, GCPtr, int, int, DDXPointPtr);
    using ArcProc = void (*)(DrawablePtr, GCPtr, int, xArc *);
    struct Case {
        int lineWidth, lineStyle, fillStyle;
        ArcProc arc;
        LineProc line;
    };
    const Case cases[] = {
        {0, LineSolid, FillSolid, miZeroPolyArc, miZeroLine},
        {0, LineSolid, FillTiled, miZeroPolyArc, miZeroLine},
        {3, LineSolid, FillSolid, miPolyArc, miWideLine},
        {0, LineOnOffDash, FillSolid, miZeroPolyArc, miZeroDashLine},
        {0, LineDoubleDash, FillSolid, miZeroPolyArc, miZeroDashLine},
        {0, LineOnOffDash, FillTiled, miZeroPolyArc, miWideDash},
        {0, LineDoubleDash, FillStippled, miZeroPolyArc, miWideDash},
        {2, LineOnOffDash, FillSolid, miPolyArc, miWideDash},
        {1, LineDoubleDash, FillOpaqueStippled, miPolyArc, miWideDash},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.lineWidth << " style " << c.lineStyle
                                        << " fill " << c.fillStyle);
        GCValues v;
        v.lineWidth = c.lineWidth;
        v.lineStyle = c.lineStyle;
        v.fillStyle = c.fillStyle;
        GCPtr gc = validatedGC(GCLineWidth | GCLineStyle | GCFillStyle, v);
        EXPECT_EQ(gc->ops->PolyArc, c.arc);
        EXPECT_EQ(gc->ops->Polylines, c.line);
        EXPECT_EQ(gc->ops->FillPolygon, miFillPolygon);
        EXPECT_EQ(gc->ops->PolySegment, miPolySegment);
        server::FreeGC(gc);
    }
}

TEST_F(Validate, StippleIsWidenedBeforeItIsRotated) {
    PixmapPtr narrow = bitmap(8);
    GCValues v;
    v.fillStyle = FillStippled;
    v.stipple = narrow;
    GCPtr gc = server::CreateGC(winDraw(), GCFillStyle | GCStipple, v);
    JournalScope journal;
    server::ValidateGC(winDraw(), gc);
    journal.stop();
    auto copies = journalEntries({"cfbCopyPixmap"});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].args[0], asArg(narrow));
    auto pads = journalEntries({"cfbPadPixmap"});
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(pads[0].args[0], copies[0].result);
    EXPECT_EQ(asArg(gc->stipple), copies[0].result);
    auto rotations = journalEntries({"mfbCopyRotatePixmap"});
    ASSERT_EQ(rotations.size(), 1u);
    EXPECT_EQ(rotations[0].args[0], copies[0].result);
    EXPECT_EQ(rotations[0].args[1], asArg(&rendererPrivOf(gc)->pRotatedPixmap));
    server::FreeGC(gc);
}

TEST_F(Validate, StipplesThatCannotBeWidenedStayAsTheyAre) {
    for (int width : {33, 3}) {
        SCOPED_TRACE(width);
        PixmapPtr odd = bitmap(width);
        GCValues v;
        v.fillStyle = FillOpaqueStippled;
        v.stipple = odd;
        GCPtr gc = server::CreateGC(winDraw(), GCFillStyle | GCStipple, v);
        JournalScope journal;
        server::ValidateGC(winDraw(), gc);
        journal.stop();
        EXPECT_EQ(journalCount("cfbCopyPixmap"), 0u);
        EXPECT_EQ(journalCount("mfbCopyRotatePixmap"), 0u);
        EXPECT_EQ(gc->stipple, odd);
        EXPECT_EQ(modulePrivOf(gc)->FillSpans, cfbUnnaturalStippleFS);
        server::FreeGC(gc);
    }
}

TEST_F(Validate, RotatedPatternIsReleasedWhenItCannotServe) {
    struct Case {
        const char *name;
        uint32_t mask;
        GCValues values;
    };
    GCValues solid;
    solid.fillStyle = FillSolid;
    GCValues wide;
    wide.tile = nullptr;  // replaced below
    GCValues stippledWithout;
    stippledWithout.fillStyle = FillStippled;
    GCValues pixelTile;
    pixelTile.tile = nullptr;
    Case cases[] = {
        {"to solid", GCFillStyle, solid},
        {"to an 8-wide tile", GCTile, wide},
        {"to a tile given as a pixel", GCTile, pixelTile},
        {"to a stipple style without stipple", GCFillStyle, stippledWithout},
    };
    cases[1].values.tile = tile(8);
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        GCValues v;
        v.fillStyle = FillTiled;
        v.tile = tile(4);
        GCPtr gc = validatedGC(GCFillStyle | GCTile, v);
        PixmapPtr rotated = rendererPrivOf(gc)->pRotatedPixmap;
        ASSERT_NE(rotated, nullptr);
        JournalScope journal;
        change(gc, c.mask, c.values);
        journal.stop();
        EXPECT_EQ(rendererPrivOf(gc)->pRotatedPixmap, nullptr);
        auto released = journalEntries({"cfbDestroyPixmap"});
        bool found = false;
        for (const auto &e : released) found = found || e.args[0] == asArg(rotated);
        EXPECT_TRUE(found);
        server::FreeGC(gc);
    }
}

TEST_F(Validate, FunctionAloneRechoosesLinesAndFillerWithoutRotating) {
    GCValues v;
    v.fillStyle = FillTiled;
    v.tile = tile(4);
    GCPtr gc = validatedGC(GCFillStyle | GCTile, v);
    ASSERT_EQ(modulePrivOf(gc)->FillSpans, cfbTile32FSCopy);
    gc->ops->Polylines = nullptr;  // a re-choice of the line routines restores it
    v.function = GXxor;
    JournalScope journal;
    change(gc, GCFunction, v);
    journal.stop();
    EXPECT_EQ(gc->ops->Polylines, miZeroLine);
    EXPECT_EQ(modulePrivOf(gc)->FillSpans, cfbTile32FSGeneral);
    EXPECT_EQ(journalCount("cfbCopyRotatePixmap"), 0u);

    // A function that reduces to the same raster op changes nothing.
    gc->ops->Polylines = nullptr;
    v.function = GXequiv;  // xor-like as well
    change(gc, GCFunction, v);
    EXPECT_EQ(gc->ops->Polylines, nullptr);
    gc->ops->Polylines = miZeroLine;
    server::FreeGC(gc);
}

// GXclear, GXset and GXcopyInverted reduce to a copy just as GXcopy does,
// but the fillers made for a true copy (the solid fast path, the copying
// tile filler) would draw the foreground or the tile as it is.
TEST_F(Validate, FunctionThatStillReducesToACopyLeavesTheCopyFillers) {
    struct Case {
        const char *name;
        int fillStyle;
        FillSpansProc copyFiller, copySlot, filler, slot;
    };
    const Case cases[] = {
        {"solid", FillSolid, cfbSolidSpansCopy, em8to24SolidFillSpans, cfbSolidSpansCopy,
         em8to24GenFillSpans},
        {"tiled", FillTiled, cfbTile32FSCopy, em8to24GenFillSpans, cfbTile32FSGeneral,
         em8to24GenFillSpans},
    };
    for (const Case &c : cases) {
        GCValues v;
        v.foreground = 17;
        v.fillStyle = c.fillStyle;
        v.tile = tile(4);
        std::memset(v.tile->devPrivate, 17, std::size_t(v.tile->devKind) * v.tile->drawable.height);
        GCPtr gc = validatedGC(GCForeground | GCFillStyle | GCTile, v);
        for (int function : {GXclear, GXset, GXcopyInverted}) {
            SCOPED_TRACE(testing::Message() << c.name << ", function " << function);
            ASSERT_EQ(modulePrivOf(gc)->FillSpans, c.copyFiller);
            ASSERT_EQ(gc->ops->FillSpans, c.copySlot);
            v.function = function;
            change(gc, GCFunction, v);
            ASSERT_EQ(rendererPrivOf(gc)->rop, GXcopy);
            EXPECT_EQ(modulePrivOf(gc)->FillSpans, c.filler);
            EXPECT_EQ(gc->ops->FillSpans, c.slot);
            DDXPointRec pt{int16_t(win->drawable.x + 1), int16_t(win->drawable.y + 1)};
            int width = 4;
            gc->ops->FillSpans(winDraw(), gc, 1, &pt, &width, 1);
            const uint8_t drawn = server::FrameBufferPixel(screen(), pt.x, pt.y);
            EXPECT_NE(drawn, 17);
            EXPECT_EQ(server::TargetPixel(screen(), pt.x, pt.y),
                      em8to24LookupColor(winDraw(), nullptr, drawn));
            v.function = GXcopy;
            change(gc, GCFunction | GCFillStyle, v);  // back to the copy fillers
        }
        server::FreeGC(gc);
    }
}

TEST_F(Validate, NewDrawableRecomputesClipAndFillers) {
    GCPtr gc = validatedGC();
    WindowPtr other = mappedWindow(200, 150, 50, 40);
    modulePrivOf(gc)->FillSpans = nullptr;
    JournalScope journal;
    server::ValidateGC(&other->drawable, gc);
    journal.stop();
    EXPECT_EQ(journalCount("miComputeCompositeClip"), 1u);
    EXPECT_EQ(modulePrivOf(gc)->FillSpans, cfbSolidSpansCopy);
    EXPECT_EQ(gc->lastWinOrg.x, 200);
    EXPECT_EQ(gc->lastWinOrg.y, 150);
    EXPECT_EQ(rendererPrivOf(gc)->oneRect, 1);
    server::FreeGC(gc);
}

// The private copy of the vector cannot be made: the shared vector stays
// untouched, the GC keeps drawing through it with the right 8-bit filler,
// and its next validation against a window tries again with everything.
TEST_F(Validate, FailedVectorCopyLeavesTheSharedVectorAndRetries) {
    const GCOps sharedBefore = em8to24Ops;
    GCValues v;
    v.lineStyle = LineOnOffDash;
    GCPtr gc = server::CreateGC(winDraw(), GCLineStyle, v);
    observe::faults().createGCOps.arm(-1);
    server::ValidateGC(winDraw(), gc);
    EXPECT_TRUE(sharesModuleOps(gc));
    EXPECT_EQ(std::memcmp(&em8to24Ops, &sharedBefore, sizeof(GCOps)), 0);
    EXPECT_EQ(modulePrivOf(gc)->FillSpans, cfbSolidSpansCopy);
    EXPECT_NE(modulePrivOf(gc)->plainOpsType, 0);

    // Meanwhile drawing is still translated.
    v.foreground = 9;
    ASSERT_TRUE(server::ChangeGC(gc, GCForeground, v));
    server::ValidateGC(winDraw(), gc);
    xRectangle r{2, 3, 4, 5};
    gc->ops->PolyFillRect(winDraw(), gc, 1, &r);
    EXPECT_EQ(server::TargetPixel(screen(), 32, 23), em8to24LookupColor(winDraw(), nullptr, 9));
    DDXPointRec pt{static_cast<int16_t>(win->drawable.x + 10),
                   static_cast<int16_t>(win->drawable.y + 10)};
    int width = 6;
    gc->ops->FillSpans(winDraw(), gc, 1, &pt, &width, 1);
    EXPECT_EQ(server::TargetPixel(screen(), pt.x + 5, pt.y),
              em8to24LookupColor(winDraw(), nullptr, 9));

    // The next validation, even with nothing changed, starts over.
    observe::faults().disarmAll();
    em8to24ValidateGC(gc, 0, winDraw());
    EXPECT_EQ(modulePrivOf(gc)->plainOpsType, 0);
    ASSERT_FALSE(sharesModuleOps(gc));
    EXPECT_EQ(gc->ops->FillSpans, em8to24SolidFillSpans);
    EXPECT_EQ(gc->ops->Polylines, miZeroDashLine);

    // A validation for a pixmap while the copy is pending takes the plain
    // path as usual.
    observe::faults().createGCOps.arm(-1);
    GCPtr other = server::CreateGC(winDraw(), GCLineStyle, v);
    server::ValidateGC(winDraw(), other);
    ASSERT_TRUE(sharesModuleOps(other));
    PixmapPtr pix = server::CreatePixmap(screen(), 8, 8, 8);
    server::ValidateGC(&pix->drawable, other);
    EXPECT_EQ(other->ops, &cfbNonTEOps);
    EXPECT_EQ(modulePrivOf(other)->plainOpsType, DRAWABLE_PIXMAP);
    observe::faults().disarmAll();
    server::FreeGC(other);
    server::FreeGC(gc);
}

// fillStyle is a two-bit field that holds the four styles only, so the
// validator's guard against any other value cannot be reached from a GC
// record; it is kept for a corrupted record.

}  // namespace
}  // namespace em8::test
