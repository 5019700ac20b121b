// The work and memory of wide lines, dashes and arcs follow what they can
// touch on the drawable, not the size of the figure: counted by the
// drawing routines (spans handed to the renderer, outline pieces scanned,
// most runs held at once), never timed.  Each request here is far larger
// than the window; what it draws is checked too.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "server/mi/draw_work.h"
#include "support/shape_model.h"

namespace em8::test {
namespace {

class Bounds : public DrawingFixture {
protected:
    void lineStyle(int width, int style, int cap, int join, std::vector<uint8_t> dashes = {1, 1}) {
        server::GCValues v;
        v.lineWidth = width;
        v.lineStyle = style;
        v.capStyle = cap;
        v.joinStyle = join;
        v.dashes = dashes;
        change(GCLineWidth | GCLineStyle | GCCapStyle | GCJoinStyle | GCDashList, v);
    }
    // Draws on a freshly painted window and returns what the drawing cost.
    draw::DrawWork measure(const std::function<void()> &request) {
        paintWindow(kPaper);
        draw::resetDrawWork();
        request();
        return draw::drawWork();
    }
};

// A run per row of the window for a coverage that was merged, a few per
// dash boundary: however many pieces a request lays over each other, it
// never holds more than a fixed batch plus twice what it finally emits.
constexpr std::int64_t kBatch = 4096;

TEST_F(Bounds, FiguresMissingTheWindowCostNothing) {
    DrawablePtr d = draw();
    // Circles 32,000 across with lines 8,000 wide around the window: the
    // ring's inside holds the window, or its outside does.
    std::vector<xArc> around = {{-16000 + kWinW / 2, -16000 + kWinH / 2, 32000, 32000, 0, 32767},
                                {kWinW + 4100, -16000, 32000, 32000, 0, 32767}};
    std::vector<DDXPointRec> far(65536);
    for (std::size_t i = 0; i < far.size(); ++i)
        far[i] = {static_cast<int16_t>(kWinW + 9000 + int(i % 2) * 20000),
                  static_cast<int16_t>(i % 3000)};
    struct Case {
        const char *name;
        std::function<void()> draw;
    };
    std::vector<Case> cases = {
        {"double-dashed arcs",
         [&] {
             lineStyle(8000, LineDoubleDash, CapRound, JoinMiter);
             gc->ops->PolyArc(d, gc, int(around.size()), around.data());
         }},
        {"solid arcs",
         [&] {
             lineStyle(8000, LineSolid, CapRound, JoinMiter);
             gc->ops->PolyArc(d, gc, int(around.size()), around.data());
         }},
        {"round-joined line",
         [&] {
             lineStyle(16000, LineSolid, CapRound, JoinRound);
             gc->ops->Polylines(d, gc, CoordModeOrigin, int(far.size()), far.data());
         }},
        {"dashed line",
         [&] {
             lineStyle(16000, LineOnOffDash, CapRound, JoinRound);
             gc->ops->Polylines(d, gc, CoordModeOrigin, int(far.size()), far.data());
         }},
    };
    for (const Case &c : cases) {
        draw::DrawWork w = measure(c.draw);
        EXPECT_EQ(w.spans, 0) << c.name;
        EXPECT_EQ(w.peakRuns, 0) << c.name;
        // Pieces beside the window are dropped before any row is scanned.
        EXPECT_LE(w.pieces, 2) << c.name;
        EXPECT_EQ(pixelsEqual(kPaper).count(), kWinW * kWinH) << c.name;
    }
}

TEST_F(Bounds, OverlappingPiecesAreHeldMerged) {
    DrawablePtr d = draw();
    // 65,536 points of a line 16,000 wide with round joins, zigzagging
    // across the window: every piece covers all of it.
    std::vector<DDXPointRec> zigzag(65536);
    for (std::size_t i = 0; i < zigzag.size(); ++i)
        zigzag[i] = {static_cast<int16_t>(i % 2 ? kWinW - 1 : 0), static_cast<int16_t>(i % kWinH)};
    draw::DrawWork w = measure([&] {
        lineStyle(16000, LineSolid, CapRound, JoinRound);
        gc->ops->Polylines(d, gc, CoordModeOrigin, int(zigzag.size()), zigzag.data());
    });
    EXPECT_EQ(pixelsEqual(kInk).count(), kWinW * kWinH);
    EXPECT_EQ(w.spans, kWinH);  // a whole row each
    EXPECT_LE(w.peakRuns, kBatch + 2 * kWinH);
    // Once the window is covered, the remaining pieces are not scanned.
    EXPECT_LT(w.pieces, 2 * kBatch);
}

TEST_F(Bounds, DashedArcsFollowTheVisibleDashes) {
    DrawablePtr d = draw();
    // A circle 32,000 across whose top runs through the middle of the
    // window (some 100,000 dashes of one pixel), and the ellipse inscribed
    // in the window, both more than a full turn with lines 8,000 wide.
    xArc giant{static_cast<int16_t>(kWinW / 2 - 16000), kWinH / 2, 32000, 32000, 0, 32767};
    xArc inscribed{0, 0, kWinW, kWinH, 0, 32767};
    for (int style : {LineOnOffDash, LineDoubleDash}) {
        for (xArc arc : {giant, inscribed}) {
            draw::DrawWork w = measure([&] {
                lineStyle(8000, style, CapButt, JoinMiter);
                gc->ops->PolyArc(d, gc, 1, &arc);
            });
            SCOPED_TRACE(testing::Message() << "arc " << arc.width << " style " << style);
            EXPECT_EQ(strayPixels(), 0);
            EXPECT_GT(pixelsEqual(kInk).count(), kWinW * kWinH / 4);
            if (style == LineDoubleDash) {
                EXPECT_EQ(pixelsEqual(kPaper).count(), 0);
            }
            EXPECT_LE(w.spans, kWinW * kWinH);
            EXPECT_LE(w.peakRuns, kBatch + 2 * w.spans);
            // The dashes that reach the window, the chords of the curve
            // near it: a few thousand, not the figure's hundred thousand.
            EXPECT_LT(w.pieces, 4000);
        }
    }
}

TEST_F(Bounds, AClipLimitsTheWorkToItsRows) {
    DrawablePtr d = draw();
    xArc giant{static_cast<int16_t>(kWinW / 2 - 16000), kWinH / 2, 32000, 32000, 0, 32767};
    auto dashedArc = [&] {
        lineStyle(8000, LineDoubleDash, CapRound, JoinRound);
        gc->ops->PolyArc(d, gc, 1, &giant);
    };
    draw::DrawWork whole = measure(dashedArc);
    // A strip of four rows across the window.
    clipTo({{0, kWinH / 2, kWinW, 4}});
    draw::DrawWork strip = measure(dashedArc);
    EXPECT_GT(strip.spans, 0);
    EXPECT_LE(strip.spans * (kWinH / 4), whole.spans * 2);
    EXPECT_LE(strip.peakRuns * (kWinH / 4), whole.peakRuns * 2);
    EXPECT_EQ(pixelsEqual(kPaper).count(), kWinW * (kWinH - 4));
}

}  // namespace
}  // namespace em8::test
