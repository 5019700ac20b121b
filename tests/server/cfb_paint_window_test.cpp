// Window background and border painting, and restoring from a backing
// pixmap, over regions in screen coordinates, against the per-pixel model.
#include <gtest/gtest.h>

#include <functional>

#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

class PaintWindow : public ServerFixture {
protected:
    server::ScreenConfig screenConfig() const override { return {64, 48, 67}; }

    // Two boxes in screen coordinates, one running off the screen.
    RegionPtr paintRegion() {
        // The second box ends at (80, 60), beyond the 64 x 48 screen, so painting has to stop at
        // the screen's edge. The caller owns the region and destroys it.
        xRectangle rects[] = {{12, 9, 20, 7}, {40, 30, 40, 30}};
        return miRectsToRegion(2, rects, CT_UNSORTED);
    }
    bool inRegion(int x, int y) const {
        // These are the rectangles of paintRegion written as corners: {12, 9, 20, 7} becomes {12,
        // 9, 32, 16}. Both places must change together.
        return ClipModel{{BoxRec{12, 9, 32, 16}, BoxRec{40, 30, 80, 60}}}.contains(x, y);
    }
    // The noise is handed back through img for the model, and the caller must destroy the returned
    // pixmap.
    PixmapPtr tilePixmap(int w, int h, uint32_t seed, Image8 &img) {
        img = noiseImage(w, h, seed);
        PixmapPtr p = makePixmap(w, h);
        writePixmap(p, img);
        return p;
    }
    Image8 frameBuffer() { return readPixmap(server::FrameBuffer(screen)); }
};

TEST_F(PaintWindow, BackgroundsAndBorders) {
    Image8 tile, border;
    PixmapPtr tilePix = tilePixmap(5, 3, 1, tile);
    PixmapPtr borderPix = tilePixmap(3, 7, 2, border);
    server::WindowAttributes tiled;
    tiled.backgroundPixmap = tilePix;
    tiled.borderPixmap = borderPix;
    WindowPtr parent = server::CreateWindow(screen->root, 7, 4, 50, 40, 2, InputOutput, tiled);
    server::WindowAttributes plain;
    plain.backgroundPixel = 0x4b;
    plain.borderPixel = 0x91;
    WindowPtr child = server::CreateWindow(parent, 6, 3, 30, 30, 1, InputOutput, plain);
    server::MapWindow(parent);
    server::MapWindow(child);
    // The position given at creation is the outer corner of the border, while the drawable's
    // origin is inside it: 7 + 2 gives 9 and 4 + 2 gives 6. Both background and border tiles are
    // anchored there.
    const int px = parent->drawable.x, py = parent->drawable.y;

    struct Case {
        const char *name;
        WindowPtr win;
        int backgroundState;  // -1: keep
        int what;
        std::function<int(int, int)> pixel;  // -1: unchanged
    } const cases[] = {
        {"background pixel", child, -1, PW_BACKGROUND, [](int, int) { return 0x4b; }},
        {"background tile at the window origin", parent, -1, PW_BACKGROUND,
         [&](int x, int y) { return tileAt(tile, px, py, x, y); }},
        {"parent-relative: the parent's tile at the parent's origin", child, ParentRelative,
         PW_BACKGROUND, [&](int x, int y) { return tileAt(tile, px, py, x, y); }},
        {"no background", child, None, PW_BACKGROUND, [](int, int) { return -1; }},
        {"border pixel", child, -1, PW_BORDER, [](int, int) { return 0x91; }},
        {"border tile at the window origin", parent, -1, PW_BORDER,
         [&](int x, int y) { return tileAt(border, px, py, x, y); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share two windows, so a changed background state is put back afterwards;
        // otherwise the child would stay parent-relative or without background in later cases.
        const uint8_t savedState = c.win->backgroundState;
        if (c.backgroundState >= 0) c.win->backgroundState = uint8_t(c.backgroundState);
        const Image8 before = noiseImage(64, 48, 9);
        writePixmap(server::FrameBuffer(screen), before);
        RegionPtr region = paintRegion();
        cfbPaintWindow(c.win, region, c.what);
        miRegionDestroy(region);
        Image8 expected = before;
        // The model asks only for the region, not for the window: the region is painted as given,
        // even where it lies outside the window.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (inRegion(x, y) && c.pixel(x, y) >= 0) expected.at(x, y) = uint8_t(c.pixel(x, y));
        EXPECT_EQ(firstDifference(expected, frameBuffer()), "");
        c.win->backgroundState = savedState;
    }
    server::DestroyPixmap(tilePix);
    server::DestroyPixmap(borderPix);
}

TEST_F(PaintWindow, RestoreAreasCopiesFromTheBackingPixmapOnly) {
    WindowPtr w = server::CreateWindow(screen->root, 10, 6, 30, 20, 0, InputOutput);
    server::MapWindow(w);
    Image8 saved;
    PixmapPtr backing = tilePixmap(30, 20, 5, saved);
    const Image8 before = noiseImage(64, 48, 6);
    writePixmap(server::FrameBuffer(screen), before);
    RegionPtr region = paintRegion();
    // The backing pixmap's corner belongs at this screen position, so screen pixel (12, 9)
    // receives saved pixel (2, 3). The first box lies inside the pixmap's area. The second begins
    // at (40, 30), past its end at (40, 26), and must stay unchanged.
    const int xorg = 10, yorg = 6;
    cfbRestoreAreas(backing, region, xorg, yorg, w);
    miRegionDestroy(region);
    Image8 expected = before;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (inRegion(x, y) && saved.contains(x - xorg, y - yorg))
                expected.at(x, y) = saved.at(x - xorg, y - yorg);
    EXPECT_EQ(firstDifference(expected, frameBuffer()), "");
    server::DestroyPixmap(backing);
}

}  // namespace
}  // namespace em8::test
