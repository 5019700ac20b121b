// The module when the host cannot build or clip a region: a rectangle fill
// whose region cannot be made still draws and translates nothing, and a
// fill or an image whose region cannot be clipped translates the whole
// composite clip, so that the target still shows what was drawn.
#include "support/painted_window.h"

namespace em8::test {
namespace {

class RegionFaults : public PaintedWindow {
protected:
    void SetUp() override {
        PaintedWindow::SetUp();
        server::GCValues values;
        values.foreground = 77;
        change(GCForeground, values);
    }
    // The drawn rectangle (5, 6) 7 × 3 of the window, in screen coordinates.
    static constexpr BoxRec kDrawn{kWinX + 5, kWinY + 6, kWinX + 12, kWinY + 9};
    void fill() {
        const xRectangle rect{5, 6, 7, 3};
        gc->ops->PolyFillRect(winDraw(), gc, 1, const_cast<xRectangle *>(&rect));
    }
    bool frameBufferFilled() const {
        for (int y = kDrawn.y1; y < kDrawn.y2; ++y)
            for (int x = kDrawn.x1; x < kDrawn.x2; ++x)
                if (server::FrameBufferPixel(screen(), x, y) != 77) return false;
        return true;
    }
};

TEST_F(RegionFaults, AFillWhoseRegionCannotBeBuiltDrawsAndTranslatesNothing) {
    observe::faults().regionAlloc.arm(1);  // the rectangles' box list
    JournalScope journal;
    fill();
    journal.stop();
    EXPECT_EQ(observe::faults().regionAlloc.count, 0);  // the switch was reached
    EXPECT_TRUE(frameBufferFilled());
    EXPECT_EQ(targetCalls(), 0u);
    EXPECT_EQ(journalCount("miIntersect"), 0u);
}

TEST_F(RegionFaults, AFillWhoseRegionCannotBeClippedTranslatesTheCompositeClip) {
    // The box list, the record and its boxes are made; the intersection is
    // refused.
    observe::faults().regionAlloc.arm(1, 3);
    JournalScope journal;
    fill();
    journal.stop();
    EXPECT_EQ(observe::faults().regionAlloc.count, 0);
    EXPECT_TRUE(frameBufferFilled());
    EXPECT_TRUE(shownInBox(kDrawn));
    // The whole window (its composite clip), row by row.
    EXPECT_EQ(targetSpans("target.SetSpans"), rowsOf({{kWinX, kWinY, kWinX + kWinW, kWinY + kWinH}}));
}

TEST_F(RegionFaults, AnImageWhoseBoxCannotBeClippedTranslatesTheCompositeClip) {
    std::vector<char> bytes(8 * 3, 77);
    observe::faults().regionAlloc.arm(1);  // the clip of the destination box
    JournalScope journal;
    gc->ops->PutImage(winDraw(), gc, 8, 5, 6, 7, 3, 0, ZPixmap, bytes.data());
    journal.stop();
    EXPECT_EQ(observe::faults().regionAlloc.count, 0);
    EXPECT_TRUE(frameBufferFilled());
    EXPECT_TRUE(shownInBox({kWinX, kWinY, kWinX + kWinW, kWinY + kWinH}));
}

}  // namespace
}  // namespace em8::test
