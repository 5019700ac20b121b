// Thin lines and points written straight into the frame buffer against the
// general routine (pixels collected, then filled through the GC's
// FillSpans), on the same drawable and GC: random polylines, segments and
// points, short and reaching far outside (so that a clip rectangle cuts
// them far from their start), through several clip rectangles, with raster
// ops, plane masks, cap styles, both coordinate modes and all three line
// styles, on the root window, a child window at an offset and a pixmap.
#include <gtest/gtest.h>

#include <functional>

#include "mi/draw_work.h"
#include "mi/line_direct.h"
#include "mi/shape_path.h"
#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

struct RopCase {
    int alu;
    uint32_t planemask;
};
const RopCase ropCases[] = {{GXcopy, ~0u},     {GXxor, ~0u},        {GXinvert, ~0u},
                            {GXand, 0xff},     {GXcopy, 0x3c},      {GXorReverse, 0xa5},
                            {GXequiv, 0x0f},   {GXset, 0xf0},       {GXcopyInverted, ~0u}};

struct StyleCase {
    int lineStyle, capStyle;
    std::vector<uint8_t> dashes;
    int dashOffset;
};
const StyleCase styleCases[] = {
    {LineSolid, CapButt, {4, 4}, 0},          {LineSolid, CapNotLast, {4, 4}, 0},
    {LineOnOffDash, CapButt, {3, 2}, 1},      {LineOnOffDash, CapNotLast, {1, 5, 2}, 4},
    {LineDoubleDash, CapButt, {2, 3}, 0},     {LineDoubleDash, CapNotLast, {7}, 3},
};

// Several bands and boxes; the empty list stands for no client clip.
const std::vector<xRectangle> clipCases[] = {
    {},
    {{5, 3, 40, 20}, {60, 3, 30, 20}, {0, 30, 150, 9}, {20, 45, 17, 40}, {70, 50, 60, 33}},
    {{31, 17, 1, 1}, {12, 60, 90, 1}, {80, 0, 1, 110}},
};

class ZeroLines : public ServerFixture {
protected:
    server::ScreenConfig screenConfig() const override { return {160, 120, 168}; }
    void TearDown() override {
        draw::shapePath() = draw::ShapePath::fast;
        ServerFixture::TearDown();
    }
    PixmapPtr frameBuffer() const { return static_cast<PixmapPtr>(screen->devPrivate); }

    // The target's pixels after drawing through each routine from the same
    // start; checks that the fast one drew without the span slot.
    void expectSameAsGeneral(PixmapPtr target, const Image8 &before,
                             const std::function<void()> &drawing, bool solidLine) {
        draw::shapePath() = draw::ShapePath::reference;
        writePixmap(target, before);
        drawing();
        const Image8 want = readPixmap(target);
        draw::shapePath() = draw::ShapePath::fast;
        writePixmap(target, before);
        draw::resetDrawWork();
        drawing();
        EXPECT_EQ(firstDifference(want, readPixmap(target)), "");
        if (solidLine) {
            EXPECT_EQ(draw::drawWork().spans, 0) << "took the general routine";
        }
    }
};

TEST_F(ZeroLines, DirectLinesMatchTheGeneralRoutine) {
    Rng rng(baseSeed(61));
    WindowPtr child = server::CreateWindow(screen->root, 23, 9, 100, 80, 0, InputOutput);
    ASSERT_NE(child, nullptr);
    server::MapWindow(child);
    PixmapPtr pix = makePixmap(97, 61);
    struct Target {
        const char *name;
        DrawablePtr drawable;
        PixmapPtr pixels;
    };
    const Target targets[] = {{"root", rootDrawable(), frameBuffer()},
                              {"child", &child->drawable, frameBuffer()},
                              {"pixmap", &pix->drawable, pix}};
    for (const Target &t : targets) {
        const Image8 before = noiseImage(t.pixels->drawable.width, t.pixels->drawable.height,
                                         rng.next());
        for (const RopCase &rc : ropCases)
            for (const StyleCase &sc : styleCases)
                for (const auto &clip : clipCases) {
                    SCOPED_TRACE(testing::Message()
                                 << t.name << ", alu " << rc.alu << ", planes " << rc.planemask
                                 << ", style " << sc.lineStyle << ", cap " << sc.capStyle
                                 << ", clip rects " << clip.size());
                    server::GCValues v;
                    v.function = rc.alu;
                    v.planemask = rc.planemask;
                    v.foreground = rng.next() & 0x1ff;
                    v.background = rng.next() & 0xff;
                    v.lineStyle = sc.lineStyle;
                    v.capStyle = sc.capStyle;
                    v.dashes = sc.dashes;
                    v.dashOffset = sc.dashOffset;
                    GCPtr gc = makeGC(t.drawable,
                                      GCFunction | GCPlaneMask | GCForeground | GCBackground |
                                          GCLineStyle | GCCapStyle | GCDashList | GCDashOffset,
                                      v);
                    ASSERT_NE(gc, nullptr);
                    if (!clip.empty()) server::SetClipRects(gc, -3, 2, clip);
                    server::ValidateGC(t.drawable, gc);

                    // Mostly near the drawable, some reaching far out.
                    auto coord = [&](int extent) {
                        return int16_t(rng.range(0, 7) == 0 ? rng.range(-30000, 30000)
                                                            : rng.range(-30, extent + 30));
                    };
                    const int w = t.drawable->width, h = t.drawable->height;
                    std::vector<DDXPointRec> path;
                    for (int i = rng.range(2, 9); i > 0; --i) path.push_back({coord(w), coord(h)});
                    if (rng.range(0, 3) == 0) path.push_back(path.front());  // closed
                    std::vector<DDXPointRec> relative = path;
                    for (std::size_t i = relative.size() - 1; i > 0; --i)
                        relative[i] = {int16_t(path[i].x - path[i - 1].x),
                                       int16_t(path[i].y - path[i - 1].y)};
                    std::vector<xSegment> segs;
                    for (int i = rng.range(1, 12); i > 0; --i)
                        segs.push_back({coord(w), coord(h), coord(w), coord(h)});
                    const bool solid = sc.lineStyle == LineSolid;
                    // Points: the path's own listed twice (drawn twice).
                    std::vector<DDXPointRec> points = path;
                    points.insert(points.end(), path.begin(), path.end());
                    struct PointList {
                        int mode;
                        const std::vector<DDXPointRec> &line, &dots;
                    };
                    for (const PointList &l : {PointList{CoordModeOrigin, path, points},
                                               PointList{CoordModePrevious, relative, relative}}) {
                        expectSameAsGeneral(t.pixels, before, [&] {
                            gc->ops->Polylines(t.drawable, gc, l.mode, int(l.line.size()),
                                               const_cast<DDXPointRec *>(l.line.data()));
                        }, solid);
                        expectSameAsGeneral(t.pixels, before, [&] {
                            gc->ops->PolyPoint(t.drawable, gc, l.mode, int(l.dots.size()),
                                               const_cast<DDXPointRec *>(l.dots.data()));
                        }, true);
                    }
                    expectSameAsGeneral(t.pixels, before, [&] {
                        gc->ops->PolySegment(t.drawable, gc, int(segs.size()), segs.data());
                    }, solid);
                    server::FreeGC(gc);
                }
    }
}

// A line crossing its own pixels draws them as often as it passes: under
// xor a pixel passed twice is left as it was.  The model counts passes.
TEST_F(ZeroLines, RetracedPixelsAreDrawnAsOftenAsCrossed) {
    server::GCValues v;
    v.function = GXxor;
    v.foreground = 0x5a;
    GCPtr gc = makeGC(rootDrawable(), GCFunction | GCForeground, v);
    ASSERT_NE(gc, nullptr);
    server::ValidateGC(rootDrawable(), gc);
    const Image8 before = noiseImage(160, 120, 7);
    writePixmap(frameBuffer(), before);
    // Out and back on one row: every pixel between the ends is passed
    // twice; the far end once (the first line leaves it to the second),
    // and so the start (the path is closed: its end point is its first).
    DDXPointRec pts[3] = {{10, 20}, {30, 20}, {10, 20}};
    gc->ops->Polylines(rootDrawable(), gc, CoordModeOrigin, 3, pts);
    Image8 want = before;
    want.pixels[20 * 160 + 10] ^= 0x5a;
    want.pixels[20 * 160 + 30] ^= 0x5a;
    EXPECT_EQ(firstDifference(want, readPixmap(frameBuffer())), "");
    server::FreeGC(gc);
}

}  // namespace
}  // namespace em8::test
