// Validation keeps the renderer's state in step with the GC: a pattern
// re-anchored when its origin or the window moves, the rotated pattern
// released when no longer used, and nothing drawn on input-only windows.
#include <gtest/gtest.h>

#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

cfbPrivGCPtr privOf(GCPtr gc) { return static_cast<cfbPrivGCPtr>(gc->devPrivates[cfbGCPrivateIndex]); }

class ValidateGCState : public ServerFixture {
protected:
    server::ScreenConfig screenConfig() const override { return {48, 32, 0}; }

    // Fills the window's whole inside and checks it shows the tile
    // anchored at the window origin plus the GC's pattern origin.
    void fillAndCheck(WindowPtr win, GCPtr gc, const Image8 &tile) {
        writePixmap(server::FrameBuffer(screen), Image8(48, 32));
        xRectangle all{0, 0, win->drawable.width, win->drawable.height};
        gc->ops->PolyFillRect(&win->drawable, gc, 1, &all);
        const Image8 fb = readPixmap(server::FrameBuffer(screen));
        const int ox = win->drawable.x + gc->patOrg.x, oy = win->drawable.y + gc->patOrg.y;
        for (int y = win->drawable.y; y < win->drawable.y + win->drawable.height; ++y)
            for (int x = win->drawable.x; x < win->drawable.x + win->drawable.width; ++x)
                ASSERT_EQ(fb.at(x, y), tileAt(tile, ox, oy, x, y)) << x << "," << y;
    }
};

TEST_F(ValidateGCState, PatternFollowsItsOriginAndTheWindow) {
    WindowPtr win = server::CreateWindow(screen->root, 5, 3, 20, 12, 0, InputOutput);
    server::MapWindow(win);
    const Image8 tile = noiseImage(4, 3, 1);
    PixmapPtr tilePix = makePixmap(4, 3);
    writePixmap(tilePix, tile);
    server::GCValues v;
    v.fillStyle = FillTiled;
    v.tile = tilePix;
    GCPtr gc = makeGC(&win->drawable, GCFillStyle | GCTile, v);
    server::ValidateGC(&win->drawable, gc);
    fillAndCheck(win, gc, tile);

    v.tsXOrigin = 3;
    v.tsYOrigin = -2;
    server::ChangeGC(gc, GCTileStipXOrigin | GCTileStipYOrigin, v);
    server::ValidateGC(&win->drawable, gc);
    fillAndCheck(win, gc, tile);

    server::MoveWindow(win, 10, 9);
    server::ValidateGC(&win->drawable, gc);
    fillAndCheck(win, gc, tile);

    // A solid fill no longer needs the rotated tile.
    ASSERT_NE(privOf(gc)->pRotatedPixmap, nullptr);
    v.fillStyle = FillSolid;
    server::ChangeGC(gc, GCFillStyle, v);
    server::ValidateGC(&win->drawable, gc);
    EXPECT_EQ(privOf(gc)->pRotatedPixmap, nullptr);
    server::FreeGC(gc);
    server::DestroyPixmap(tilePix);
}

TEST_F(ValidateGCState, NothingIsDrawnOnAnInputOnlyWindow) {
    WindowPtr win = server::CreateWindow(screen->root, 5, 3, 20, 12, 0, InputOnly);
    server::MapWindow(win);
    writePixmap(server::FrameBuffer(screen), Image8(48, 32));
    server::GCValues v;
    v.foreground = 9;
    GCPtr gc = makeGC(&win->drawable, GCForeground, v);
    server::ValidateGC(&win->drawable, gc);
    xRectangle all{0, 0, 20, 12};
    gc->ops->PolyFillRect(&win->drawable, gc, 1, &all);
    EXPECT_EQ(readPixmap(server::FrameBuffer(screen)), Image8(48, 32));
    server::FreeGC(gc);
}

// What the journal shows of a fill through the plain vector: the chosen
// filler with its arguments and spans.
TEST_F(ValidateGCState, FillersAreJournalledWithTheirSpans) {
    PixmapPtr pix = makePixmap(8, 8);
    server::GCValues v;
    v.function = GXxor;
    GCPtr gc = makeGC(&pix->drawable, GCFunction, v);
    startJournal();
    server::ValidateGC(&pix->drawable, gc);
    DDXPointRec pts[] = {{1, 2}, {3, 4}};
    int widths[] = {5, 6};
    gc->ops->FillSpans(&pix->drawable, gc, 2, pts, widths, 1);
    const auto validations = journal().named("cfbValidateGC");
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0].args[0], reinterpret_cast<std::intptr_t>(gc));
    EXPECT_EQ(validations[0].args[2], reinterpret_cast<std::intptr_t>(&pix->drawable));
    const auto fills = journal().named("cfbSolidSpansXor");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].args, (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(&pix->drawable),
                                                         reinterpret_cast<std::intptr_t>(gc), 2, 1}));
    EXPECT_EQ(fills[0].spans, (std::vector<observe::Span>{{1, 2, 5}, {3, 4, 6}}));
    server::FreeGC(gc);
}

}  // namespace
}  // namespace em8::test
