// The plain vector on a GC validated against a pixmap: every request kind
// it holds draws something inside the clip and nothing outside it, and the
// line and arc slots pick the routine for the line attributes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

// Sends drawing requests to a validated GC and compares the resulting pixels with what the clip or
// a per-pixel model allows. The first test walks a table of closures, giving each a fresh pixmap
// and a GC from clippedGC, then counts nonzero pixels on either side of inClip and asks the
// journal which routine ran. The second calls two rectangle fillers directly on a window and
// rebuilds the expected frame buffer pixel by pixel. Both validate the GC against its drawable
// before drawing, because validation fits the ops, clip and pattern to that drawable.
class PlainOps : public ServerFixture {
protected:
    static constexpr int W = 64, H = 48;
    // Two clip boxes in pixmap coordinates.
    static bool inClip(int x, int y) {
        // Boxes exclude their right and bottom edges. The first rectangle in clippedGC, {0, 0, 36,
        // 26}, shifted by the clip origin 4, 4 covers x 4 to 39 and y 4 to 29, so a change to
        // either list has to be made in both.
        return ClipModel{{BoxRec{4, 4, 40, 30}, BoxRec{20, 30, 60, 44}}}.contains(x, y);
    }
    GCPtr clippedGC(PixmapPtr pix, uint32_t mask, server::GCValues v) {
        // Both colours are nonzero because the test tells a painted pixel from an untouched one by
        // its being nonzero.
        v.foreground = 0x77;
        v.background = 0x22;
        GCPtr gc = makeGC(&pix->drawable, mask | GCForeground | GCBackground, v);
        const xRectangle r[] = {{0, 0, 36, 26}, {16, 26, 40, 14}};
        server::SetClipRects(gc, 4, 4, r);
        server::ValidateGC(&pix->drawable, gc);
        return gc;
    }
};

TEST_F(PlainOps, EveryRequestKindDrawsOnlyInsideTheClip) {
    FontPtr font = server::BuiltinFont();
    ASSERT_NE(font, nullptr);
    CharInfoPtr glyphs[3];
    for (int i = 0; i < 3; ++i) glyphs[i] = &font->glyphs['H' + i - font->firstChar];
    PixmapPtr bitmap = makePixmap(30, 20, 1);
    // Sets every bit of the 20 rows, padding included, so PushPixels has a solid 30 by 20 mask to
    // paint through.
    std::memset(bitmap->devPrivate, 0xff, std::size_t(bitmap->devKind) * 20);
    PixmapPtr source = makePixmap(W, H);
    writePixmap(source, noiseImage(W, H, 3));
    // One byte per pixel, and a width of 64 is already a multiple of 4, so rows need no padding.
    // PutImage reads the whole buffer, SetSpans only the first two rows' worth.
    std::vector<char> image(std::size_t(W) * H, char(0x5c));
    // Seen as single points, {2, 2} and {10, 40} fall outside the clip and the other three inside,
    // so PolyPoint alone exercises both outcomes.
    DDXPointRec points[] = {{2, 2}, {30, 10}, {50, 40}, {10, 40}, {25, 20}};
    xSegment segs[] = {{0, 0, 63, 47}, {5, 40, 60, 5}};
    xRectangle rects[] = {{2, 2, 50, 35}, {18, 28, 44, 18}};
    xArc arcs[] = {{0, 0, 60, 44, 0, 360 * 64}, {10, 10, 20, 30, 45 * 64, 200 * 64}};
    char text[] = "Hello";
    unsigned short text16[] = {'H', 'e', 'y'};
    // Both spans cross the full pixmap width. Row 10 meets the first clip box at x 4 to 39 and row
    // 35 the second at x 20 to 59, so each span has to be cut at both ends.
    DDXPointRec spanPts[] = {{0, 10}, {0, 35}};
    int spanWidths[] = {64, 64};

    using Draw = std::function<void(PixmapPtr, GCPtr)>;
    struct Case {
        const char *name;
        uint32_t mask;
        struct Line {
            int width, style, fill;
        } line;
        const char *expectCall;  // the routine the vector must reach, or null
        Draw draw;
    };
    // Width 0 asks for the thin-line routines and a larger width for the wide ones. The tiled dash
    // is the exception to pin down: its width is 0 too, yet the table expects miWideDash where the
    // solid dash gets miZeroDashLine.
    const Case::Line solid{0, LineSolid, FillSolid}, wide{5, LineSolid, FillSolid},
        dashed{0, LineOnOffDash, FillSolid}, dashedTiled{0, LineOnOffDash, FillTiled},
        wideDashed{3, LineDoubleDash, FillSolid};
    // Cases with a mask of 0 do not pass the line fields to the GC, so those keep the GC's
    // defaults even though the loop fills them in.
    const uint32_t lineMask = GCLineWidth | GCLineStyle | GCFillStyle;
    auto dd = [](PixmapPtr p) { return &p->drawable; };
    const Case cases[] = {
        {"FillSpans", 0, solid, "cfbSolidSpansCopy",
         [&](PixmapPtr p, GCPtr g) { g->ops->FillSpans(dd(p), g, 2, spanPts, spanWidths, 1); }},
        {"SetSpans", 0, solid, "cfbSetSpans",
         [&](PixmapPtr p, GCPtr g) { g->ops->SetSpans(dd(p), g, image.data(), spanPts, spanWidths, 2, 1); }},
        {"PutImage", 0, solid, "cfbPutImage",
         [&](PixmapPtr p, GCPtr g) { g->ops->PutImage(dd(p), g, 8, 0, 0, W, H, 0, ZPixmap, image.data()); }},
        {"CopyArea", 0, solid, "cfbCopyArea",
         [&](PixmapPtr p, GCPtr g) {
             // The copy may return a region of exposed areas or null. The caller owns it and has
             // to destroy it.
             if (RegionPtr r = g->ops->CopyArea(dd(source), dd(p), g, 0, 0, W, H, 0, 0)) miRegionDestroy(r);
         }},
        {"CopyPlane", 0, solid, "miCopyPlane",
         [&](PixmapPtr p, GCPtr g) {
             // Plane 0x4 is bit 2 of each source pixel. A set bit paints the foreground and a
             // clear one the background, and both are nonzero, so the whole copied area shows.
             if (RegionPtr r = g->ops->CopyPlane(dd(source), dd(p), g, 0, 0, W, H, 0, 0, 0x4)) miRegionDestroy(r);
         }},
        {"PolyPoint", 0, solid, "miPolyPoint",
         [&](PixmapPtr p, GCPtr g) { g->ops->PolyPoint(dd(p), g, CoordModeOrigin, 5, points); }},
        {"Polylines zero", lineMask, solid, "miZeroLine",
         [&](PixmapPtr p, GCPtr g) { g->ops->Polylines(dd(p), g, CoordModeOrigin, 5, points); }},
        {"Polylines wide", lineMask, wide, "miWideLine",
         [&](PixmapPtr p, GCPtr g) { g->ops->Polylines(dd(p), g, CoordModeOrigin, 5, points); }},
        {"Polylines dashed", lineMask, dashed, "miZeroDashLine",
         [&](PixmapPtr p, GCPtr g) { g->ops->Polylines(dd(p), g, CoordModeOrigin, 5, points); }},
        {"Polylines dashed tiled", lineMask, dashedTiled, "miWideDash",
         [&](PixmapPtr p, GCPtr g) { g->ops->Polylines(dd(p), g, CoordModeOrigin, 5, points); }},
        {"Polylines wide dashed", lineMask, wideDashed, "miWideDash",
         [&](PixmapPtr p, GCPtr g) { g->ops->Polylines(dd(p), g, CoordModeOrigin, 5, points); }},
        {"PolySegment", 0, solid, "miPolySegment",
         [&](PixmapPtr p, GCPtr g) { g->ops->PolySegment(dd(p), g, 2, segs); }},
        {"PolyRectangle", 0, solid, "miPolyRectangle",
         [&](PixmapPtr p, GCPtr g) { g->ops->PolyRectangle(dd(p), g, 2, rects); }},
        {"PolyArc zero", lineMask, solid, "miZeroPolyArc",
         [&](PixmapPtr p, GCPtr g) { g->ops->PolyArc(dd(p), g, 2, arcs); }},
        {"PolyArc wide", lineMask, wide, "miPolyArc",
         [&](PixmapPtr p, GCPtr g) { g->ops->PolyArc(dd(p), g, 2, arcs); }},
        {"FillPolygon", 0, solid, "miFillPolygon",
         [&](PixmapPtr p, GCPtr g) { g->ops->FillPolygon(dd(p), g, Complex, CoordModeOrigin, 5, points); }},
        {"PolyFillRect", 0, solid, "cfbPolyFillRect",
         [&](PixmapPtr p, GCPtr g) { g->ops->PolyFillRect(dd(p), g, 2, rects); }},
        {"PolyFillArc", 0, solid, "miPolyFillArc",
         [&](PixmapPtr p, GCPtr g) { g->ops->PolyFillArc(dd(p), g, 2, arcs); }},
        {"PolyText8", 0, solid, nullptr,
         [&](PixmapPtr p, GCPtr g) { g->ops->PolyText8(dd(p), g, 8, 20, 5, text); }},
        {"PolyText16", 0, solid, nullptr,
         [&](PixmapPtr p, GCPtr g) { g->ops->PolyText16(dd(p), g, 30, 40, 3, text16); }},
        {"ImageText8", 0, solid, nullptr,
         [&](PixmapPtr p, GCPtr g) { g->ops->ImageText8(dd(p), g, 8, 20, 5, text); }},
        {"ImageText16", 0, solid, nullptr,
         [&](PixmapPtr p, GCPtr g) { g->ops->ImageText16(dd(p), g, 30, 40, 3, text16); }},
        {"ImageGlyphBlt", 0, solid, nullptr,
         [&](PixmapPtr p, GCPtr g) { g->ops->ImageGlyphBlt(dd(p), g, 10, 22, 3, glyphs, nullptr); }},
        {"PolyGlyphBlt", 0, solid, nullptr,
         [&](PixmapPtr p, GCPtr g) { g->ops->PolyGlyphBlt(dd(p), g, 10, 22, 3, glyphs, nullptr); }},
        {"PushPixels", 0, solid, nullptr,
         [&](PixmapPtr p, GCPtr g) { g->ops->PushPixels(g, bitmap, dd(p), 30, 20, 15, 20); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new pixmap for each case keeps one request's pixels from being counted for the next.
        // The count below relies on it starting out all zero.
        PixmapPtr pix = makePixmap(W, H);
        server::GCValues v;
        v.lineWidth = c.line.width;
        v.lineStyle = c.line.style;
        v.fillStyle = c.line.fill;
        PixmapPtr tile = nullptr;
        if (c.line.fill == FillTiled) {
            tile = makePixmap(2, 2);
            // The tile's pixels are nonzero as well, so tiled dashes are visible to the count.
            std::memset(tile->devPrivate, 0x66, std::size_t(tile->devKind) * 2);
            v.tile = tile;
        }
        GCPtr gc = clippedGC(pix, c.mask | (tile ? GCTile : 0), v);
        // The GC still draws with the tile after this, so it has to hold its own reference; this
        // drops only the one from makePixmap.
        if (tile) server::DestroyPixmap(tile);
        // Started after validation, so that the journal holds the calls of the draw itself.
        startJournal();
        c.draw(pix, gc);
        const Image8 after = readPixmap(pix);
        int inside = 0, outside = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (after.at(x, y) != 0) ++(inClip(x, y) ? inside : outside);
        // Without this check a request that drew nothing would pass the outside test.
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        if (c.expectCall) {
            // At least one call, not exactly one, since a request may reach its routine more than
            // once.
            EXPECT_GE(journal().count(c.expectCall), 1u) << c.expectCall;
        }
        journal().enable(false);
        server::FreeGC(gc);
        server::DestroyPixmap(pix);
    }
}

// Filled rectangles, by the renderer and by the generic path through
// FillSpans, against the model, on a window whose origin anchors the pattern.
TEST_F(PlainOps, FilledRectanglesMatchTheModelInEachFillStyle) {
    WindowPtr win = server::CreateWindow(screen->root, 11, 6, 50, 36, 0, InputOutput);
    server::MapWindow(win);
    const int ox = win->drawable.x, oy = win->drawable.y;
    const Image8 tile = noiseImage(3, 5, 8);
    PixmapPtr tilePix = makePixmap(3, 5);
    writePixmap(tilePix, tile);
    const Bitmap stipple = noiseBitmap(8, 4, 9);
    PixmapPtr stipplePix = makePixmap(8, 4, 1);
    writeBitmap(stipplePix, stipple);
    // Relative to the window. The first runs off the top left, the second ends at 55, 48 beyond
    // the 50 by 36 inside, and the third has zero width and must paint nothing. The last overlaps
    // the second at x 10 to 12, so those pixels are blended twice.
    xRectangle rects[] = {{-4, -3, 20, 12}, {10, 8, 45, 40}, {30, 2, 0, 9}, {5, 20, 8, 8}};

    struct Case {
        int fillStyle, alu;
        uint32_t pm;
    } const cases[] = {{FillSolid, GXxor, ~0u}, {FillTiled, GXcopy, ~0u}, {FillTiled, GXand, 0x3f},
                       {FillOpaqueStippled, GXcopy, ~0u}, {FillStippled, GXorInverted, 0xf0}};
    for (auto fill : {cfbPolyFillRect, miPolyFillRect})
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << (fill == cfbPolyFillRect ? "cfb" : "mi") << " style "
                                              << c.fillStyle << " alu " << c.alu);
            server::GCValues v;
            v.function = c.alu;
            v.planemask = c.pm;
            v.foreground = 0x3a;
            v.background = 0xc5;
            v.fillStyle = c.fillStyle;
            v.tile = tilePix;
            v.stipple = stipplePix;
            v.tsXOrigin = 2;
            v.tsYOrigin = -1;
            GCPtr gc = makeGC(&win->drawable,
                              GCFunction | GCPlaneMask | GCForeground | GCBackground | GCFillStyle |
                                  GCTile | GCStipple | GCTileStipXOrigin | GCTileStipYOrigin,
                              v);
            server::ValidateGC(&win->drawable, gc);
            // The noise covers the whole screen, not just the window, so a stray write outside the
            // window also shows up as a difference.
            const Image8 before = noiseImage(screen->width, screen->height, uint32_t(c.alu + c.fillStyle));
            writePixmap(server::FrameBuffer(screen), before);
            fill(&win->drawable, gc, 4, rects);
            Image8 expected = before;
            // Rectangles are applied one after another to the running result. Order and repetition
            // matter: under GXxor a pixel covered twice returns to its old value.
            for (const xRectangle &r : rects)
                for (int y = oy + r.y; y < oy + r.y + r.height; ++y)
                    for (int x = ox + r.x; x < ox + r.x + r.width; ++x) {
                        // Clips to the window inside. For the first rectangle x starts at ox - 4,
                        // so its first four columns are skipped.
                        if (x < ox || y < oy || x >= ox + 50 || y >= oy + 36) continue;
                        uint8_t &d = expected.at(x, y);
                        // Matches the pattern origin 2, -1 set in the GC, added to the window
                        // origin: a window at 11, 6 anchors the pattern at 13, 5.
                        const int px = ox + 2, py = oy - 1;
                        switch (c.fillStyle) {
                        case FillSolid: d = modelBlend(c.alu, c.pm, 0x3a, d); break;
                        case FillTiled: d = modelBlend(c.alu, c.pm, tileAt(tile, px, py, x, y), d); break;
                        case FillStippled:
                            // A clear stipple bit leaves the destination alone here, whereas the
                            // opaque style below paints the background there.
                            if (stippleAt(stipple, px, py, x, y)) d = modelBlend(c.alu, c.pm, 0x3a, d);
                            break;
                        default:
                            d = modelBlend(c.alu, c.pm, stippleAt(stipple, px, py, x, y) ? 0x3a : 0xc5, d);
                        }
                    }
            EXPECT_EQ(firstDifference(expected, readPixmap(server::FrameBuffer(screen))), "");
            server::FreeGC(gc);
        }
    server::DestroyPixmap(tilePix);
    server::DestroyPixmap(stipplePix);
}

}  // namespace
}  // namespace em8::test
