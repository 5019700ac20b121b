// The drawing routines with the module wired into the screen: they draw
// only through the GC's slots, so everything they put in the frame buffer
// reaches the target, translated through the window's colormap.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/painted_window.h"

namespace em8::test {
namespace {

// Draws through a window's GC with a range of routines and checks that the frame buffer's contents
// show up in the target. For each case, style sets the GC, ClearArea blanks the window, the draw
// runs, and shownInBox checks the window's box both before and after it. The fixture owns the tile
// pixmap: style makes one when the fill needs it, the loop destroys it after the case, and
// TearDown destroys one left over.
class ThroughModule : public PaintedWindow {
protected:
    // An earlier tile must be destroyed before the next call, since a fill other than FillSolid
    // overwrites the pointer. Foreground 77, background 140 and tile bytes 30 to 36 are all
    // nonzero, which changedPixels depends on.
    [[gnu::noinline]] void style(int width, int lineStyle, int fill) {
        server::GCValues v;
        v.lineWidth = width;
        v.lineStyle = lineStyle;
        v.fillStyle = fill;
        v.foreground = 77;
        v.background = 140;
        v.font = server::BuiltinFont();
        if (fill != FillSolid) {
            tile = server::CreatePixmap(screen(), 4, 4, 8);
            auto *p = static_cast<uint8_t *>(tile->devPrivate);
            for (int i = 0; i < 4 * tile->devKind; ++i) p[i] = uint8_t(30 + i % 7);
            v.tile = tile;
        }
        change(GCLineWidth | GCLineStyle | GCFillStyle | GCForeground | GCBackground | GCFont |
                   (fill != FillSolid ? GCTile : 0u),
               v);
    }
    void TearDown() override {
        // A failed ASSERT leaves the test before the loop frees the tile. It is destroyed ahead of
        // the base teardown because it was created on that fixture's screen.
        if (tile) server::DestroyPixmap(tile);
        PaintedWindow::TearDown();
    }
    int changedPixels() const {
        int n = 0;
        for (int y = kWinY; y < kWinY + kWinH; ++y)
            for (int x = kWinX; x < kWinX + kWinW; ++x)
                n += server::FrameBufferPixel(screen(), x, y) != 0;
        return n;
    }
    PixmapPtr tile = nullptr;
};

TEST_F(ThroughModule, EveryRoutineReachesTheTarget) {
    DDXPointRec path[4] = {{5, 70}, {40, 5}, {110, 40}, {60, 75}};
    // The second and fourth edges cross near (63, 43), so the outline intersects itself and is
    // passed as Complex.
    DDXPointRec poly[4] = {{10, 10}, {100, 20}, {20, 70}, {90, 60}};
    xSegment segs[2] = {{0, 0, 119, 79}, {0, 79, 119, 0}};
    xRectangle rects[1] = {{10, 10, 60, 40}};
    xArc arcs[1] = {{10, 5, 100, 70, 20 * 64, 290 * 64}};
    std::string text = "Through the module";
    DrawablePtr d = winDraw();
    struct Case {
        const char *name;
        int width, lineStyle, fill;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"thin line", 0, LineSolid, FillSolid,
         [&] { gc->ops->Polylines(d, gc, CoordModeOrigin, 4, path); }},
        {"double dash", 0, LineDoubleDash, FillSolid,
         [&] { gc->ops->Polylines(d, gc, CoordModeOrigin, 4, path); }},
        {"wide tiled dash", 6, LineOnOffDash, FillTiled,
         [&] { gc->ops->Polylines(d, gc, CoordModeOrigin, 4, path); }},
        {"segments", 3, LineSolid, FillSolid, [&] { gc->ops->PolySegment(d, gc, 2, segs); }},
        {"rectangle", 0, LineSolid, FillSolid, [&] { gc->ops->PolyRectangle(d, gc, 1, rects); }},
        {"tiled polygon", 0, LineSolid, FillTiled,
         [&] { gc->ops->FillPolygon(d, gc, Complex, CoordModeOrigin, 4, poly); }},
        {"filled arc", 0, LineSolid, FillSolid, [&] { gc->ops->PolyFillArc(d, gc, 1, arcs); }},
        {"wide arc", 9, LineSolid, FillSolid, [&] { gc->ops->PolyArc(d, gc, 1, arcs); }},
        {"thin arc", 0, LineSolid, FillSolid, [&] { gc->ops->PolyArc(d, gc, 1, arcs); }},
        {"poly text", 0, LineSolid, FillTiled,
         [&] { gc->ops->PolyText8(d, gc, 3, 40, int(text.size()), text.data()); }},
        {"image text", 0, LineSolid, FillSolid,
         [&] { gc->ops->ImageText8(d, gc, 3, 40, int(text.size()), text.data()); }},
    };
    for (const Case &c : cases) {
        style(c.width, c.lineStyle, c.fill);
        // Zero width and height mean up to the window's far edges, so this clears all of it.
        server::ClearArea(win, 0, 0, 0, 0);
        ASSERT_TRUE(shownInBox({kWinX, kWinY, kWinX + kWinW, kWinY + kWinH}))
            << c.name << " (cleared)";
        c.draw();
        // A window left blank could still agree with the target, so this makes sure the case drew
        // something.
        EXPECT_GT(changedPixels(), 20) << c.name;
        EXPECT_TRUE(shownInBox({kWinX, kWinY, kWinX + kWinW, kWinY + kWinH})) << c.name;
        if (tile) server::DestroyPixmap(tile), tile = nullptr;
    }
}

}  // namespace
}  // namespace em8::test
