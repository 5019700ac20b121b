// A program that knows only the public header names the host records and
// their fields by their own names, with the widths the module depends on;
// the host constants, from the server-side header, have their values.
#include <gtest/gtest.h>

#include <type_traits>

#include "em8to24.h"
#include "host/constants.h"

namespace {

// Pins the layout that the public records and constants must have, mostly at compile time: a
// failed static_assert stops the build before any test can run. The is helper compares exact types
// after dropping a reference and top-level const, so a change of signedness fails even when the
// size stays the same. What a type comparison cannot show, such as bit-field widths and constant
// values, is checked at run time by storing and reading back or by comparing a table. The records
// are local objects or unevaluated temporaries, so no host server has to be started.
template <typename Field, typename Want>
constexpr bool is = std::is_same_v<std::remove_cvref_t<Field>, Want>;

TEST(HeaderNames, GCFieldsHaveTheirWidths) {
    GC gc{};
    static_assert(is<decltype(gc.pScreen), ScreenPtr>);
    static_assert(is<decltype(gc.depth), uint8_t>);
    static_assert(is<decltype(gc.alu), uint8_t>);
    static_assert(is<decltype(gc.lineWidth), uint16_t>);
    static_assert(is<decltype(gc.planemask), uint32_t>);
    static_assert(is<decltype(gc.fgPixel), uint32_t>);
    static_assert(is<decltype(gc.tile), PixmapPtr>);
    static_assert(is<decltype(gc.stipple), PixmapPtr>);
    // The origins are signed: an unsigned 16-bit field would have the same size but fail here, and
    // could not hold a negative offset.
    static_assert(is<decltype(gc.patOrg.x), int16_t> && is<decltype(gc.patOrg.y), int16_t>);
    static_assert(is<decltype(gc.lastWinOrg.x), int16_t>);
    static_assert(is<decltype(gc.stateChanges), uint32_t>);
    static_assert(is<decltype(gc.serialNumber), uint32_t>);
    // Only top-level const is stripped, so the const of the pointed-to GCFuncs still counts. The
    // funcs table is read-only through this pointer, while the ops table on the next line can be
    // written through its own.
    static_assert(is<decltype(gc.funcs), const GCFuncs *>);
    static_assert(is<decltype(gc.ops), GCOps *>);
    static_assert(is<decltype(gc.devPrivates), void **>);

    // Bit fields: the largest value fits, one more wraps to 0.
    gc.lineStyle = LineDoubleDash;
    // FillOpaqueStippled is 3, binary 11, so it needs both bits of the field; a one-bit field
    // would keep only 1.
    gc.fillStyle = FillOpaqueStippled;
    gc.tileIsPixel = 1;
    gc.miTranslate = 1;
    // decltype gives the declared type of a bit field and not its number of bits, so the widths
    // are tested by reading back what was stored.
    EXPECT_EQ(gc.lineStyle, 2u);
    EXPECT_EQ(gc.fillStyle, 3u);
    EXPECT_EQ(gc.tileIsPixel, 1u);
    EXPECT_EQ(gc.miTranslate, 1u);
    unsigned four = 4, two = 2;
    // The mask works before the store: 4 & 3 is 0, and below it 2 & 1 is 0. The fields held 3 and
    // 1 until now, so reading 0 shows that the new value replaced every old bit.
    gc.fillStyle = four & 0x3;
    gc.tileIsPixel = two & 0x1;
    EXPECT_EQ(gc.fillStyle, 0u);
    EXPECT_EQ(gc.tileIsPixel, 0u);
}

TEST(HeaderNames, DrawablesScreensAndColormaps) {
    WindowRec win{};
    PixmapRec pix{};
    WindowOptRec opt{};
    ScreenRec screen{};
    ColormapRec cmap{};
    VisualRec vis{};
    Entry cell{};
    SHAREDCOLOR shared{};
    static_assert(is<decltype(win.drawable), DrawableRec>);
    static_assert(is<decltype(pix.drawable), DrawableRec>);
    // With drawable at offset 0, a pointer to the drawable is also the address of the window or
    // pixmap around it, so a DrawablePtr can be cast to the containing record without adjustment.
    // A member placed ahead of it would break such casts.
    static_assert(offsetof(WindowRec, drawable) == 0 && offsetof(PixmapRec, drawable) == 0);
    static_assert(is<decltype(win.drawable.type), uint8_t>);
    static_assert(is<decltype(win.drawable.c_class), uint8_t>);
    static_assert(is<decltype(win.drawable.x), int16_t>);
    static_assert(is<decltype(win.drawable.width), uint16_t>);
    static_assert(is<decltype(win.drawable.serialNumber), uint32_t>);
    static_assert(is<decltype(win.optional), WindowOptPtr>);
    // Matching the alias XID alone would pass at any width, so its size is pinned as well; an
    // unsigned long would take 8 bytes on 64-bit Unix systems.
    static_assert(is<decltype(opt.colormap), XID> && sizeof(XID) == 4);
    static_assert(is<decltype(screen.myNum), int>);
    static_assert(is<decltype(screen.devPrivate), void *>);
    static_assert(is<decltype(pix.devKind), int>);
    static_assert(is<decltype(pix.devPrivate), void *>);
    // The colormap's c_class is a signed 16-bit field, unlike the 8-bit unsigned one in the
    // drawable, so the two are checked separately.
    static_assert(is<decltype(cmap.c_class), int16_t>);
    static_assert(is<decltype(cmap.pVisual), VisualPtr>);
    static_assert(is<decltype(cmap.red), EntryPtr>);
    static_assert(is<decltype(vis.ColormapEntries), int16_t>);
    static_assert(is<decltype(vis.redMask), uint32_t>);
    static_assert(is<decltype(vis.offsetBlue), int>);
    // A cell reaches its colours in two ways: co.local holds the 16-bit value itself, while
    // co.shco holds a pointer to a SHAREDCOLOR, whose color is again 16 bits.
    static_assert(is<decltype(cell.co.local.red), uint16_t>);
    static_assert(is<decltype(cell.co.shco.green), SHAREDCOLOR *>);
    static_assert(is<decltype(cell.fShared), Bool>);
    static_assert(is<decltype(shared.color), uint16_t>);

    // These stores mainly prove at compile time that the fields accept the host constants and
    // pointers; only realized and the colormap's c_class are read back.
    win.drawable.type = DRAWABLE_WINDOW;
    win.drawable.c_class = InputOnly;
    win.realized = 1;
    win.optional = &opt;
    screen.DestroyPixmap = nullptr;
    cmap.c_class = DirectColor;
    EXPECT_EQ(win.realized, 1u);
    // DirectColor is 5, so 5 | 1 stays 5. TrueColor is 4, and 4 | 1 is 5 too, which lets this
    // single comparison accept both classes while PseudoColor, 3, stays 3.
    EXPECT_EQ(cmap.c_class | 1, DirectColor);
}

TEST(HeaderNames, RegionsVectorsAndPrivates) {
    // The braces inside decltype are never evaluated: no record is built, but the type must allow
    // empty-brace initialization.
    static_assert(is<decltype(RegionRec{}.extents), BoxRec>);
    static_assert(is<decltype(RegionRec{}.data), RegDataPtr>);
    // These two counters are long, so they follow the platform: 8 bytes on 64-bit Unix systems, 4
    // on 32-bit ones.
    static_assert(is<decltype(RegDataRec{}.size), long> &&
                  is<decltype(RegDataRec{}.numRects), long>);
    static_assert(is<decltype(BoxRec{}.x2), int16_t>);
    static_assert(is<decltype(DDXPointRec{}.y), int16_t>);
    static_assert(is<decltype(cfbPrivGC{}.rop), uint8_t>);
    static_assert(is<decltype(cfbPrivGC{}.pRotatedPixmap), PixmapPtr>);
    static_assert(is<decltype(cfbPrivGC{}.pCompositeClip), RegionPtr>);
    // The trailing underscores are needed because and and xor are operator tokens in C++ and
    // cannot name members.
    static_assert(is<decltype(cfbPrivGC{}.and_), uint32_t> &&
                  is<decltype(cfbPrivGC{}.xor_), uint32_t>);
    static_assert(is<decltype(em8to24ScreenInfo{}.pTargetGC), GCPtr>);
    static_assert(is<decltype(em8to24ScreenInfo{}.pTargetDrawable), DrawablePtr>);
    static_assert(is<decltype(em8to24ScreenInfo{}.hostArg), void *>);
    static_assert(is<decltype(em8to24GCPrivRec{}.FillSpans), FillSpansProc>);
    static_assert(is<decltype(em8to24GCPrivRec{}.SetSpans), SetSpansProc>);
    static_assert(is<decltype(em8to24GCPrivRec{}.PutImage), PutImageProc>);
    static_assert(is<decltype(em8to24GCPrivRec{}.plainOpsType), int>);
    static_assert(is<decltype(em8to24GCPrivRec{}.pScreenInfo), em8to24ScreenInfo *>);

    // The 22 operation slots, in order, one pointer-sized word each.
    constexpr std::size_t w = sizeof(void *);
    // Together with devPrivate at slot 21, this size leaves no room for a further member: with
    // 8-byte pointers the table is 176 bytes and its last slot starts at 168.
    static_assert(sizeof(GCOps) == 22 * w);
    // Two slots of the same function type could trade places without any type error, and a table
    // filled by position would then call the wrong operation. The offsets catch that: with 8-byte
    // pointers, PolyText8 must start at 13 × 8 = 104.
    static_assert(
        offsetof(GCOps, FillSpans) == 0 * w && offsetof(GCOps, SetSpans) == 1 * w &&
        offsetof(GCOps, PutImage) == 2 * w && offsetof(GCOps, CopyArea) == 3 * w &&
        offsetof(GCOps, CopyPlane) == 4 * w && offsetof(GCOps, PolyPoint) == 5 * w &&
        offsetof(GCOps, Polylines) == 6 * w && offsetof(GCOps, PolySegment) == 7 * w &&
        offsetof(GCOps, PolyRectangle) == 8 * w && offsetof(GCOps, PolyArc) == 9 * w &&
        offsetof(GCOps, FillPolygon) == 10 * w && offsetof(GCOps, PolyFillRect) == 11 * w &&
        offsetof(GCOps, PolyFillArc) == 12 * w && offsetof(GCOps, PolyText8) == 13 * w &&
        offsetof(GCOps, PolyText16) == 14 * w && offsetof(GCOps, ImageText8) == 15 * w &&
        offsetof(GCOps, ImageText16) == 16 * w && offsetof(GCOps, ImageGlyphBlt) == 17 * w &&
        offsetof(GCOps, PolyGlyphBlt) == 18 * w && offsetof(GCOps, PushPixels) == 19 * w &&
        offsetof(GCOps, LineHelper) == 20 * w && offsetof(GCOps, devPrivate) == 21 * w);
    // The same order check for the GC function table, whose devPrivate follows seven function
    // slots, at byte 56 with 8-byte pointers.
    static_assert(offsetof(GCFuncs, ValidateGC) == 0 && offsetof(GCFuncs, ChangeGC) == w &&
                  offsetof(GCFuncs, CopyGC) == 2 * w && offsetof(GCFuncs, DestroyGC) == 3 * w &&
                  offsetof(GCFuncs, ChangeClip) == 4 * w &&
                  offsetof(GCFuncs, DestroyClip) == 5 * w && offsetof(GCFuncs, CopyClip) == 6 * w &&
                  offsetof(GCFuncs, devPrivate) == 7 * w);
    SUCCEED();
}

// The 23 GC mask bits double from 0x1 up to 0x400000, so their union GCAllBits is 2^23 - 1 =
// 0x7fffff. Some values repeat across unrelated groups: UNDRAWABLE_WINDOW and InputOnly are both
// 2.
TEST(HeaderNames, ConstantsHaveTheirValues) {
    struct Named {
        // The name is stored as text because a constant is a bare number once it is in the table,
        // and a failure message could not tell which one was wrong.
        const char *name;
        unsigned long value, want;
    } constants[] = {
        {"GCFunction", GCFunction, 0x1},
        {"GCPlaneMask", GCPlaneMask, 0x2},
        {"GCForeground", GCForeground, 0x4},
        {"GCBackground", GCBackground, 0x8},
        {"GCLineWidth", GCLineWidth, 0x10},
        {"GCLineStyle", GCLineStyle, 0x20},
        {"GCCapStyle", GCCapStyle, 0x40},
        {"GCJoinStyle", GCJoinStyle, 0x80},
        {"GCFillStyle", GCFillStyle, 0x100},
        {"GCFillRule", GCFillRule, 0x200},
        {"GCTile", GCTile, 0x400},
        {"GCStipple", GCStipple, 0x800},
        {"GCTileStipXOrigin", GCTileStipXOrigin, 0x1000},
        {"GCTileStipYOrigin", GCTileStipYOrigin, 0x2000},
        {"GCFont", GCFont, 0x4000},
        {"GCSubwindowMode", GCSubwindowMode, 0x8000},
        {"GCGraphicsExposures", GCGraphicsExposures, 0x10000},
        {"GCClipXOrigin", GCClipXOrigin, 0x20000},
        {"GCClipYOrigin", GCClipYOrigin, 0x40000},
        {"GCClipMask", GCClipMask, 0x80000},
        {"GCDashOffset", GCDashOffset, 0x100000},
        {"GCDashList", GCDashList, 0x200000},
        {"GCArcMode", GCArcMode, 0x400000},
        {"GCAllBits", GCAllBits, 0x7fffff},
        {"GXcopy", GXcopy, 3},
        {"GXxor", GXxor, 6},
        {"FillSolid", FillSolid, 0},
        {"FillTiled", FillTiled, 1},
        {"FillStippled", FillStippled, 2},
        {"FillOpaqueStippled", FillOpaqueStippled, 3},
        {"LineSolid", LineSolid, 0},
        {"LineOnOffDash", LineOnOffDash, 1},
        {"LineDoubleDash", LineDoubleDash, 2},
        {"DRAWABLE_WINDOW", DRAWABLE_WINDOW, 0},
        {"DRAWABLE_PIXMAP", DRAWABLE_PIXMAP, 1},
        {"UNDRAWABLE_WINDOW", UNDRAWABLE_WINDOW, 2},
        {"InputOnly", InputOnly, 2},
        {"PseudoColor", PseudoColor, 3},
        {"TrueColor", TrueColor, 4},
        {"DirectColor", DirectColor, 5},
        {"RT_COLORMAP", RT_COLORMAP, 6},
        {"DRAWABLE_SERIAL_BITS", DRAWABLE_SERIAL_BITS, 0x7fffffff},
        {"MAXSCREENS", MAXSCREENS, 16},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong constant.
    for (const Named &c : constants) EXPECT_EQ(c.value, c.want) << c.name;
}

}  // namespace
