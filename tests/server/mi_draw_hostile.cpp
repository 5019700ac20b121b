// Absurd requests: the largest widths, sizes and coordinates the request
// fields hold, relative coordinates that run far past the 16-bit range,
// and long lists.  Nothing may be drawn outside the window, and where the
// request plainly covers the window it must cover all of it.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "support/shape_model.h"

namespace em8::test {
namespace {

// Calls the drawing routines in the GC's ops table with extreme widths, coordinates and list
// lengths, then inspects the pixels. The point lists and shapes are built first, because the case
// lambdas capture them by reference, and the cases then run in table order. GC settings are not
// reset in between, so a case that calls neither line nor change draws with whatever earlier cases
// left set. After a case, strayPixels must be zero, and those marked coversWindow must leave the
// whole window in ink.
class Hostile : public DrawingFixture {
protected:
    // The dash list is sent on every call, so a case that leaves it out gets {4, 4} back instead
    // of an earlier case's list.
    [[gnu::noinline]] void line(int width, int style, int cap,
                                std::vector<uint8_t> dashes = {4, 4}) {
        server::GCValues v;
        v.lineWidth = width;
        v.lineStyle = style;
        v.capStyle = cap;
        v.dashes = dashes;
        change(GCLineWidth | GCLineStyle | GCCapStyle | GCDashList, v);
    }
};

TEST_F(Hostile, HugeRequestsStayInsideTheWindow) {
    struct Case {
        const char *name;
        bool coversWindow;
        std::function<void()> draw;
    };
    DrawablePtr d = draw();
    // The line between these points runs along y = x through the window's origin. At width 65535
    // it reaches over 32000 pixels to either side, so the case can demand full coverage.
    std::vector<DDXPointRec> corner = {{-32768, -32768}, {32767, 32767}};
    std::vector<DDXPointRec> runaway(1000, DDXPointRec{32767, 32767});
    // In relative mode the first point is (80, 60) and each later one adds 32767 to both
    // coordinates: x ends at 80 + 999 * 32767 = 32734313.
    runaway[0] = {80, 60};
    std::vector<DDXPointRec> zigzag(2000);
    for (size_t i = 0; i < zigzag.size(); ++i)
        zigzag[i] = {int16_t(i % 2 ? 32767 : -32768), int16_t(int(i % 240) - 60)};
    xArc giant{-32768, -32768, 65535, 65535, 0, 360 * 64};
    xArc giantSlice{-32768, -32768, 65535, 65535, -20 * 64, 400 * 64};
    xRectangle giantRect{-32768, -32768, 65535, 65535};
    std::mt19937 rng(7);
    std::vector<DDXPointRec> many(10000);
    // rng() is unsigned, so a remainder of 5 minus 120 wraps, and the int16_t cast brings it back
    // to -115. x covers -120 to 279, y covers -90 to 209.
    for (auto &p : many) p = {int16_t(rng() % 400 - 120), int16_t(rng() % 300 - 90)};
    std::vector<Case> cases = {
        {"widest line corner to corner", true,
         [&] {
             line(65535, LineSolid, CapRound);
             gc->ops->Polylines(d, gc, CoordModeOrigin, 2, corner.data());
         }},
        {"relative points running away", false,
         [&] {
             line(0, LineSolid, CapButt);
             gc->ops->Polylines(d, gc, CoordModePrevious, int(runaway.size()), runaway.data());
             gc->ops->PolyPoint(d, gc, CoordModePrevious, int(runaway.size()), runaway.data());
             gc->ops->FillPolygon(d, gc, Complex, CoordModePrevious, int(runaway.size()),
                                  runaway.data());
         }},
        {"wide dashes of one pixel across everything", false,
         [&] {
             line(5, LineDoubleDash, CapRound, {1});
             gc->ops->Polylines(d, gc, CoordModeOrigin, int(zigzag.size()), zigzag.data());
         }},
        {"thin dashes across everything", false,
         [&] {
             line(0, LineDoubleDash, CapButt, {1, 2, 3});
             gc->ops->Polylines(d, gc, CoordModeOrigin, int(zigzag.size()), zigzag.data());
         }},
        {"giant arcs", false,
         [&] {
             line(0, LineSolid, CapButt);
             gc->ops->PolyArc(d, gc, 1, &giant);
             line(65535, LineSolid, CapProjecting);
             gc->ops->PolyArc(d, gc, 1, &giantSlice);
         }},
        {"giant filled arc", true, [&] { gc->ops->PolyFillArc(d, gc, 1, &giant); }},
        {"giant rectangles", false,
         [&] {
             line(0, LineSolid, CapButt);
             gc->ops->PolyRectangle(d, gc, 1, &giantRect);
             line(40000, LineOnOffDash, CapButt);
             gc->ops->PolyRectangle(d, gc, 1, &giantRect);
         }},
        {"ten thousand polygon points", false,
         [&] {
             server::GCValues v;
             v.fillRule = WindingRule;
             change(GCFillRule, v);
             gc->ops->FillPolygon(d, gc, Complex, CoordModeOrigin, int(many.size()), many.data());
         }},
    };
    for (const Case &c : cases) {
        paintWindow(kPaper);
        c.draw();
        // Checked once for the whole case, so a stray pixel may come from any of its draw calls.
        EXPECT_EQ(strayPixels(), 0) << c.name;
        if (c.coversWindow) {
            EXPECT_EQ(pixelsEqual(kInk).count(), kWinW * kWinH) << c.name;
        }
    }
}

}  // namespace
}  // namespace em8::test
