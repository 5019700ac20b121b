// Every drawing routine through the GC's fill styles and a composite clip
// of several boxes.  Each routine is first drawn solid (its shape is
// checked against its own model in the other mi_draw tests); drawn tiled,
// stippled, opaque-stippled or clipped it must touch exactly that shape,
// each pixel showing what the fill style puts there.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/shape_model.h"

namespace em8::test {
namespace {

// Holds a table of drawing requests, each with the line width and style it needs, and runs every
// test below once per table entry. SetUp draws the entry with a solid fill and keeps the pixels it
// finds as masks: ink for the foreground, back for the background, shape for both together. Each
// test then changes the fill style or the clip, draws the same request again and works out every
// expected pixel from those masks. The masks are therefore only valid while the request and the
// line attributes stay as SetUp left them.
struct Routine {
    const char *name;
    int lineWidth, lineStyle;
    std::function<void(DrawablePtr, GCPtr)> draw;
};

// Called for the suite's size, for each test's name and again in each SetUp. The data is static
// because the lambdas capture nothing and keep using it after the call has returned.
std::vector<Routine> routines() {
    static std::vector<DDXPointRec> points = {{3, 3}, {40, 50}, {41, 50}, {150, 110}, {90, 7}};
    static std::vector<DDXPointRec> path = {{5, 100}, {60, 10}, {150, 60}, {100, 115}};
    static std::vector<DDXPointRec> poly = {{10, 10}, {150, 30}, {30, 110}, {120, 100}, {80, 5}};
    static std::vector<xSegment> segs = {{0, 0, 159, 119}, {0, 119, 159, 0}};
    static std::vector<xRectangle> rects = {{10, 10, 60, 40}, {50, 30, 90, 80}};
    static std::vector<xArc> arcs = {{20, 10, 120, 100, 30 * 64, 300 * 64}};
    static std::string text = "Tiles & stipples";
    static std::vector<uint8_t> bits(4 * 20);
    // Sets bits lowest first within each byte. For x = 9, y = 1 the sum is 66, which leaves 1
    // modulo 5, so bit 1 of byte 5 is set. The loop runs on every call, but it only ORs in the
    // same bits again.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x * 7 + y * 3) % 5 < 2)
                bits[size_t(y) * 4 + size_t(x / 8)] |= uint8_t(1 << (x % 8));
    static PixmapRec bitmap{};
    bitmap.drawable.type = DRAWABLE_PIXMAP;
    bitmap.drawable.depth = 1;
    bitmap.drawable.bitsPerPixel = 1;
    bitmap.drawable.width = 24;
    bitmap.drawable.height = 20;
    bitmap.devKind = 4;
    bitmap.devPrivate = bits.data();
    return {
        {"points", 0, LineSolid,
         [](DrawablePtr d, GCPtr g) {
             // Goes through g->ops at the time of the call, so the request reaches whatever vector
             // the GC holds then.
             g->ops->PolyPoint(d, g, CoordModeOrigin, int(points.size()), points.data());
         }},
        {"thin line", 0, LineSolid,
         [](DrawablePtr d, GCPtr g) {
             g->ops->Polylines(d, g, CoordModeOrigin, int(path.size()), path.data());
         }},
        {"thin dash", 0, LineOnOffDash,
         [](DrawablePtr d, GCPtr g) {
             g->ops->Polylines(d, g, CoordModeOrigin, int(path.size()), path.data());
         }},
        {"wide line", 9, LineSolid,
         [](DrawablePtr d, GCPtr g) {
             g->ops->Polylines(d, g, CoordModeOrigin, int(path.size()), path.data());
         }},
        {"wide double dash", 7, LineDoubleDash,
         [](DrawablePtr d, GCPtr g) {
             g->ops->Polylines(d, g, CoordModeOrigin, int(path.size()), path.data());
         }},
        {"segments", 3, LineSolid,
         [](DrawablePtr d, GCPtr g) { g->ops->PolySegment(d, g, int(segs.size()), segs.data()); }},
        {"rectangles", 0, LineSolid,
         [](DrawablePtr d, GCPtr g) {
             g->ops->PolyRectangle(d, g, int(rects.size()), rects.data());
         }},
        {"polygon", 0, LineSolid,
         [](DrawablePtr d, GCPtr g) {
             g->ops->FillPolygon(d, g, Complex, CoordModeOrigin, int(poly.size()), poly.data());
         }},
        {"filled arc", 0, LineSolid,
         [](DrawablePtr d, GCPtr g) { g->ops->PolyFillArc(d, g, int(arcs.size()), arcs.data()); }},
        {"thin arc", 0, LineSolid,
         [](DrawablePtr d, GCPtr g) { g->ops->PolyArc(d, g, int(arcs.size()), arcs.data()); }},
        {"wide arc", 11, LineSolid,
         [](DrawablePtr d, GCPtr g) { g->ops->PolyArc(d, g, int(arcs.size()), arcs.data()); }},
        {"thin dashed arc", 0, LineDoubleDash,
         [](DrawablePtr d, GCPtr g) { g->ops->PolyArc(d, g, int(arcs.size()), arcs.data()); }},
        {"wide dashed arc", 7, LineOnOffDash,
         [](DrawablePtr d, GCPtr g) { g->ops->PolyArc(d, g, int(arcs.size()), arcs.data()); }},
        {"poly text", 0, LineSolid,
         [](DrawablePtr d, GCPtr g) {
             g->ops->PolyText8(d, g, 8, 60, int(text.size()), text.data());
         }},
        {"push pixels", 0, LineSolid,
         [](DrawablePtr d, GCPtr g) { g->ops->PushPixels(g, &bitmap, d, 24, 20, 70, 40); }},
    };
}

class Styles : public DrawingFixture, public ::testing::WithParamInterface<size_t> {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        routine = routines()[GetParam()];
        server::GCValues v;
        v.lineWidth = routine.lineWidth;
        v.lineStyle = routine.lineStyle;
        // Six pixels on, three off. Only the dashed entries use the list; the solid ones ignore
        // it.
        v.dashes = {6, 3};
        v.font = server::BuiltinFont();
        change(GCLineWidth | GCLineStyle | GCDashList | GCFont, v);
        // The shape: foreground where even dashes are, background where
        // odd ones are.
        paintWindow(kPaper);
        routine.draw(draw(), gc);
        ink = pixelsEqual(kInk);
        back = pixelsEqual(kBack);
        // An empty shape would let the tests pass without showing anything. A fatal failure here
        // also keeps the test body from running.
        ASSERT_GT(ink.count(), 0);
        shape = ink;
        shape |= back;
        paintWindow(kPaper);
    }
    void TearDown() override {
        // Either pixmap may be null: a test makes only the kind it needs, and the stipple test
        // clears its pointer after freeing.
        if (tile) server::DestroyPixmap(tile);
        if (stipple) server::DestroyPixmap(stipple);
        DrawingFixture::TearDown();
    }
    // Gives the 16 cells of the tile the distinct values 20 to 35, repeating every 4 pixels from
    // the window's corner. At (5, 6) it is 20 + 1 + 4 * 2 = 29.
    static uint8_t tileValue(int x, int y) { return uint8_t(20 + (x % 4) + 4 * (y % 4)); }
    // Eight is not a multiple of 3, so the pattern jumps at each repeat: on row 0 the bits at 0, 3
    // and 6 are set, and the next is at 8 rather than 9.
    static bool stippleBit(int x, int y) { return ((x % 8) + 2 * (y % 8)) % 3 == 0; }
    void useTile() {
        tile = makePixmap(4, 4);
        auto *p = static_cast<uint8_t *>(tile->devPrivate);
        // Rows are devKind bytes apart, which may be more than the four pixels they hold.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) p[y * tile->devKind + x] = tileValue(x, y);
        server::GCValues v;
        v.fillStyle = FillTiled;
        v.tile = tile;
        change(GCFillStyle | GCTile, v);
    }
    // Overwrites the stipple pointer, so an earlier pixmap has to be destroyed before this is
    // called again.
    void useStipple(int style) {
        stipple = makePixmap(8, 8, 1);
        auto *p = static_cast<uint8_t *>(stipple->devPrivate);
        // Writes only the set bits, so the holes depend on the new pixmap starting out as zeros.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (stippleBit(x, y)) p[y * stipple->devKind + x / 8] |= uint8_t(1 << (x % 8));
        server::GCValues v;
        v.fillStyle = style;
        v.stipple = stipple;
        change(GCFillStyle | GCStipple, v);
    }

    Routine routine;
    PixelMask ink{1, 1}, back{1, 1}, shape{1, 1};
    PixmapPtr tile = nullptr, stipple = nullptr;
};

TEST_P(Styles, TiledPixelsShowTheTile) {
    useTile();
    routine.draw(draw(), gc);
    // The tile is expected over the whole shape, so odd dashes of a double-dashed line must show
    // it just as even ones do.
    for (int y = 0; y < kWinH; ++y)
        for (int x = 0; x < kWinW; ++x) {
            // Double dashes put their odd dashes in the background pixel
            // whatever the fill; everything else is the tile.
            uint8_t want = !shape.get(x, y) ? kPaper : tileValue(x, y);
            ASSERT_EQ(pixel(x, y), want) << routine.name << " at " << x << "," << y;
        }
    EXPECT_EQ(strayPixels(), 0);
}

TEST_P(Styles, StippledPixelsFollowTheStipple) {
    for (int style : {FillStippled, FillOpaqueStippled}) {
        paintWindow(kPaper);
        useStipple(style);
        routine.draw(draw(), gc);
        for (int y = 0; y < kWinH; ++y)
            for (int x = 0; x < kWinW; ++x) {
                // Even dashes: the foreground through the stipple (and the
                // background through its holes when opaque).  Odd dashes of
                // double dashes: the background through the stipple, or
                // just as even dashes when opaque.
                uint8_t want = kPaper;
                // Take a pixel in an odd dash. Where the stipple bit is set it must be kBack when
                // stippled but kInk when opaque; in a hole it stays kPaper when stippled and turns
                // kBack when opaque.
                if (shape.get(x, y)) {
                    if (ink.get(x, y) && back.get(x, y)) continue;  // either may win
                    bool odd = back.get(x, y);
                    if (style == FillOpaqueStippled)
                        want = stippleBit(x, y) ? kInk : kBack;
                    else if (stippleBit(x, y))
                        want = odd ? kBack : kInk;
                }
                ASSERT_EQ(pixel(x, y), want)
                    << routine.name << " style " << style << " at " << x << "," << y;
            }
        // Freed on each pass because the next one makes a new pixmap. If an assertion returns
        // early, TearDown frees it instead.
        server::DestroyPixmap(stipple);
        stipple = nullptr;
    }
}

TEST_P(Styles, SeveralClipBoxesCutTheShape) {
    // The boxes are disjoint but share rows, so one span may have to be split. On row 30 only x
    // from 0 to 49 and from 60 to 99 may be drawn.
    const std::vector<xRectangle> clip = {{0, 0, 50, 40}, {60, 20, 40, 90}, {110, 70, 50, 50}};
    clipTo(clip);
    routine.draw(draw(), gc);
    PixelMask wantInk = ink, wantBack = back;
    wantInk &= clipMask(clip);
    wantBack &= clipMask(clip);
    EXPECT_TRUE(sameMask(pixelsEqual(kInk), wantInk)) << routine.name;
    // Checked apart from the ink, so a dash drawn in the wrong one of the two colours fails even
    // where the shape is right.
    EXPECT_TRUE(sameMask(pixelsEqual(kBack), wantBack)) << routine.name;
    EXPECT_EQ(strayPixels(), 0);
}

// The parameter is an index into the table, so a new entry gets all the tests without any change
// here.
INSTANTIATE_TEST_SUITE_P(EveryRoutine, Styles, ::testing::Range<size_t>(0, routines().size()),
                         [](const ::testing::TestParamInfo<size_t> &p) {
                             std::string n = routines()[p.param].name;
                             // Test names may hold only letters, digits and underscores, so "thin
                             // line" becomes "thin_line". Entry names must also stay distinct.
                             for (char &c : n)
                                 if (c == ' ') c = '_';
                             return n;
                         });

}  // namespace
}  // namespace em8::test
