// em8to24TranslateSpans: span lists clipped to the GC's composite clip and
// sent to the target span by span, in the order the clipping returns them.
// Spans and clip boxes are in screen coordinates.
#include <gtest/gtest.h>

#include <random>

#include "support/module_fixture.h"

namespace em8::test {
namespace {

class TranslateSpans : public ModuleFixture {
protected:
    static constexpr int kWinX = 30, kWinY = 20;

    void SetUp() override {
        ModuleFixture::SetUp();
        if (HasFatalFailure()) return;
        window_ = mappedWindow(kWinX, kWinY, 400, 200, screen()->defColormap);
        ASSERT_NE(window_, nullptr);
        gc_ = server::CreateGC(&window_->drawable);
        ASSERT_NE(gc_, nullptr);
        std::mt19937 rng(11);
        for (int y = 0; y < screen()->height; ++y)
            for (int x = 0; x < screen()->width; ++x)
                frameBufferRow(y)[x] = static_cast<uint8_t>(rng());
        for (uint32_t i = 0; i < 256; ++i) lookup[i] = 0x00050000u + i * 0x0107u;
    }

    // Client clip rectangles in window coordinates.
    void clipTo(std::vector<xRectangle> rects) {
        server::SetClipRects(gc_, 0, 0, rects);
        server::ValidateGC(&window_->drawable, gc_);
        // Keep the table as the test set it.
        for (uint32_t i = 0; i < 256; ++i) lookup[i] = 0x00050000u + i * 0x0107u;
    }

    std::vector<observe::Span> translate(std::vector<DDXPointRec> points, std::vector<int> widths,
                                         DrawablePtr pDraw = nullptr, int sorted = 1) {
        JournalScope recording;
        em8to24TranslateSpans(pDraw ? pDraw : &window_->drawable, gc_,
                              static_cast<int>(points.size()), points.data(), widths.data(), sorted,
                              targetDrawable(), targetGC());
        recording.stop();
        std::vector<observe::Span> sent;
        for (const auto &e : journalEntries({"target.SetSpans"})) {
            EXPECT_EQ(e.spans.size(), 1u);
            sent.push_back(e.spans.at(0));
            // Each span shows the table words of its frame-buffer bytes.
            std::vector<uint32_t> want;
            for (int i = 0; i < e.spans[0].width; ++i)
                want.push_back(lookup[frameBufferRow(e.spans[0].y)[e.spans[0].x + i]]);
            EXPECT_EQ(e.words, want) << "span at (" << e.spans[0].x << ", " << e.spans[0].y << ")";
        }
        return sent;
    }

    WindowPtr window_ = nullptr;
    GCPtr gc_ = nullptr;
};

// Three boxes side by side (one band), five spans crossing all of them:
// every span comes out in three pieces, left to right.
TEST_F(TranslateSpans, ClipWithSeveralBoxesInABand) {
    clipTo({{0, 0, 10, 10}, {20, 0, 10, 10}, {40, 0, 10, 10}});
    std::vector<DDXPointRec> points;
    std::vector<int> widths;
    std::vector<observe::Span> want;
    for (int row = 0; row < 5; ++row) {
        const int y = kWinY + 2 + row;
        points.push_back({static_cast<int16_t>(kWinX - 5 + row), static_cast<int16_t>(y)});
        widths.push_back(60);
        // The model: each box cuts its piece out of [x, x + 60).
        const int x = kWinX - 5 + row;
        for (int left : {0, 20, 40}) {
            const int a = std::max(x, kWinX + left), b = std::min(x + 60, kWinX + left + 10);
            if (a < b) want.push_back({a, y, b - a});
        }
    }
    const auto sent = translate(points, widths);
    EXPECT_EQ(sent, want);
    const auto band = journalEntries({"miFindMaxBand"});
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].result, 3);
    const auto clips = journalEntries({"miClipSpans"});
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].args.at(1), 5);
    EXPECT_EQ(clips[0].result, static_cast<std::intptr_t>(want.size()));
}

// Enough boxes in a band that the clipped list needs heap scratch storage;
// when the host refuses it, nothing is translated.
TEST_F(TranslateSpans, LongClippedListsUseTheHeapOrTranslateNothing) {
    std::vector<xRectangle> rects;
    for (int i = 0; i < 60; ++i) rects.push_back({static_cast<int16_t>(i * 6), 0, 3, 50});
    clipTo(rects);
    std::vector<DDXPointRec> points;
    std::vector<int> widths;
    for (int row = 0; row < 20; ++row) {
        points.push_back({kWinX, static_cast<int16_t>(kWinY + row)});
        widths.push_back(400);
    }
    const auto sent = translate(points, widths);
    ASSERT_EQ(sent.size(), 20u * 60u);
    EXPECT_EQ(sent.front(), (observe::Span{kWinX, kWinY, 3}));
    EXPECT_EQ(sent.back(), (observe::Span{kWinX + 59 * 6, kWinY + 19, 3}));

    observe::faults().xalloc.arm(-1);  // the translate buffer is already wide enough
    EXPECT_TRUE(translate(points, widths).empty());
    EXPECT_EQ(journalCount("miClipSpans"), 0u);
}

// The clipping is told the caller's ordering; each span then goes to the
// target on its own, as a sorted list of one.
TEST_F(TranslateSpans, UnsortedListsAreClippedAsUnsorted) {
    clipTo({{0, 0, 100, 100}});
    const auto sent =
        translate({{kWinX + 4, kWinY + 9}, {kWinX + 2, kWinY + 1}}, {3, 5}, nullptr, 0);
    EXPECT_EQ(sent,
              (std::vector<observe::Span>{{kWinX + 4, kWinY + 9, 3}, {kWinX + 2, kWinY + 1, 5}}));
    const auto clips = journalEntries({"miClipSpans"});
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].args.at(2), 0) << "{region, nspans, sorted}";
    for (const auto &e : journalEntries({"target.SetSpans"}))
        EXPECT_EQ(e.args.at(4), 1) << "{drawable, gc, psrc, nspans, sorted}";
}

TEST_F(TranslateSpans, NothingReachesTheTargetWhenNothingIsLeft) {
    clipTo({{0, 0, 10, 10}});
    EXPECT_TRUE(translate({{kWinX + 50, kWinY}, {kWinX, kWinY + 30}}, {5, 5}).empty());
    EXPECT_EQ(journalEntries({"miClipSpans"}).at(0).result, 0);
    EXPECT_TRUE(translate({}, {}).empty());
}

TEST_F(TranslateSpans, PixmapsSendNothing) {
    PixmapPtr pPix = server::CreatePixmap(screen(), 16, 16, 8);
    EXPECT_TRUE(translate({{0, 0}}, {8}, &pPix->drawable).empty());
    EXPECT_TRUE(observe::journal().entries().empty());
}

// Translation itself neither waits for deferral nor revalidates: its
// callers have done both.
TEST_F(TranslateSpans, TranslatesWhileDeferredWithoutRevalidating) {
    clipTo({{0, 0, 100, 100}});
    em8to24Defer = 1;
    pLastMap = nullptr;
    lastDrawableSerial = window_->drawable.serialNumber + 1;
    const auto sent = translate({{kWinX + 1, kWinY + 1}}, {4});
    EXPECT_EQ(sent, (std::vector<observe::Span>{{kWinX + 1, kWinY + 1, 4}}));
    EXPECT_EQ(journalCount("LookupIDByType"), 0u);
    EXPECT_EQ(pLastMap, nullptr);
    EXPECT_EQ(em8to24DeferCnt, 0);
}

}  // namespace
}  // namespace em8::test
