// The 24-bit target: its drawable and GC, and FillSpans and SetSpans drawing
// into it, clipped to its bounds, checked against a per-pixel model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "support/seeds.h"
#include "support/server_fixture.h"

namespace {

using em8::test::ServerFixture;
namespace server = em8::server;

// The 23 by 11 size is repeated as literals in the tests below, so a change here has to be made
// there too.
class Target : public ServerFixture {
protected:
    server::ScreenConfig screenConfig() const override { return {23, 11, 0}; }
};

TEST_F(Target, DrawableAndGCDescribeA32BitScreenSizedPixmap) {
    const server::Target t = server::GetTarget(screen);
    ASSERT_NE(t.drawable, nullptr);
    ASSERT_NE(t.gc, nullptr);
    EXPECT_EQ(t.drawable->drawable.type, DRAWABLE_PIXMAP);
    EXPECT_EQ(t.drawable->drawable.bitsPerPixel, 32);
    EXPECT_EQ(t.drawable->drawable.depth, 24);
    EXPECT_EQ(t.drawable->drawable.width, 23);
    EXPECT_EQ(t.drawable->drawable.height, 11);
    EXPECT_EQ(t.drawable->drawable.pScreen, screen);
    EXPECT_EQ(t.gc->depth, 24);
    EXPECT_EQ(t.gc->pScreen, screen);
    ASSERT_NE(t.gc->funcs, nullptr);
    ASSERT_NE(t.gc->funcs->ValidateGC, nullptr);
    ASSERT_NE(t.gc->ops, nullptr);
    ASSERT_NE(t.gc->ops->FillSpans, nullptr);
    ASSERT_NE(t.gc->ops->SetSpans, nullptr);
    EXPECT_EQ(t.gc->ops->devPrivate, 0);
    const std::vector<uint32_t> pixels = server::TargetPixels(screen);
    // A new target reads as 23 * 11 zero words, which is also the state the model in
    // RandomSpansMatchThePixelModel starts from.
    EXPECT_EQ(pixels, std::vector<uint32_t>(23 * 11, 0u));

    // Each screen has its own.
    ScreenPtr second = server::AddScreen({5, 4, 0});
    ASSERT_NE(second, nullptr);
    const server::Target t2 = server::GetTarget(second);
    EXPECT_NE(t2.drawable, t.drawable);
    EXPECT_NE(t2.gc, t.gc);
    // The second screen's target takes its width from its own config, 5 here, not from the
    // fixture's 23.
    EXPECT_EQ(t2.drawable->drawable.width, 5);
}

TEST_F(Target, RandomSpansMatchThePixelModel) {
    const int W = 23, H = 11;
    const server::Target t = server::GetTarget(screen);
    // The model lives outside the seed loop because the target is not cleared between seeds: each
    // round draws over what the earlier rounds left in both.
    std::vector<uint32_t> model(W * H, 0);
    const auto plan = em8::test::seedPlan(60);
    for (uint32_t seed : plan.seeds) {
        SCOPED_TRACE("EM8_SEED=" + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        const int n = pick(0, 6);
        std::vector<DDXPointRec> pts(static_cast<std::size_t>(n));
        std::vector<int> widths(static_cast<std::size_t>(n));
        // Spans may start beyond any side and have zero or negative width. One at x = -5 with
        // width 40 covers -5 to 34 and so overruns both the left and the right edge.
        for (int i = 0; i < n; ++i) {
            pts[i] = {static_cast<int16_t>(pick(-30, W + 2)),
                      static_cast<int16_t>(pick(-2, H + 1))};
            widths[i] = pick(-2, 40);
        }
        const bool fill = pick(0, 1);
        std::vector<uint32_t> words;
        if (fill) {
            // The foreground is set straight in the GC and kept to 24 bits, the depth of the
            // target.
            t.gc->fgPixel = static_cast<uint32_t>(rng()) & 0xffffff;
        } else {
            // One word per pixel of each span, packed in span order, including pixels that will be
            // clipped. Widths of zero or less add none.
            for (int w : widths)
                for (int k = 0; k < w; ++k)
                    words.push_back(static_cast<uint32_t>(rng()) & 0xffffff);
        }
        // Source words as the caller hands them: bytes, not necessarily aligned.
        std::vector<char> source(words.size() * 4 + 1);
        // The extra byte puts the words at offset 1 and keeps source.data() + 1 a valid pointer
        // when there are no words.
        if (!words.empty()) std::memcpy(source.data() + 1, words.data(), words.size() * 4);

        std::size_t next = 0;
        for (int i = 0; i < n; ++i) {
            if (plan.verbose)
                std::printf("%s span (%d,%d) width %d\n", fill ? "fill" : "set", pts[i].x, pts[i].y,
                            widths[i]);
            for (int k = 0; k < widths[i]; ++k) {
                // The source index moves on before the bounds test, so clipped pixels use up their
                // words: for a span at x = -3 with width 5, words 0 to 2 are dropped and word 3
                // lands at x = 0. Where spans overlap, the later one wins.
                const uint32_t word = fill ? t.gc->fgPixel : words[next++];
                const int x = pts[i].x + k, y = pts[i].y;
                if (x >= 0 && x < W && y >= 0 && y < H) model[y * W + x] = word;
            }
        }
        // Recording covers just the one drawing call, since exactly one entry is expected for it
        // further down.
        startJournal();
        // The two ops take the span count in different places, before the points for FillSpans and
        // after the widths for SetSpans. The final 0 says the spans are not sorted by y.
        if (fill)
            t.gc->ops->FillSpans(&t.drawable->drawable, t.gc, n, pts.data(), widths.data(), 0);
        else
            t.gc->ops->SetSpans(&t.drawable->drawable, t.gc, source.data() + 1, pts.data(),
                                widths.data(), n, 0);
        journal().enable(false);

        ASSERT_EQ(server::TargetPixels(screen), model);
        for (int probe = 0; probe < 4; ++probe) {
            const int x = pick(0, W - 1), y = pick(0, H - 1);
            EXPECT_EQ(server::TargetPixel(screen, x, y), model[y * W + x]);
        }

        // The journal carries the origin and width of every span, and the
        // foreground or every source word, in order.
        const auto entries = journal().named(fill ? "target.FillSpans" : "target.SetSpans");
        ASSERT_EQ(entries.size(), 1u);
        const auto &e = entries[0];
        ASSERT_EQ(e.spans.size(), static_cast<std::size_t>(n));
        // Spans are journalled as passed in, before clipping, with negative widths kept.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(e.spans[i], (em8::observe::Span{pts[i].x, pts[i].y, widths[i]}));
        // A fill records its single foreground word even when n is 0.
        EXPECT_EQ(e.words, fill ? std::vector<uint32_t>{t.gc->fgPixel} : words);
        EXPECT_EQ(e.args[0], reinterpret_cast<std::intptr_t>(&t.drawable->drawable));
        EXPECT_EQ(e.args[1], reinterpret_cast<std::intptr_t>(t.gc));
    }
    EXPECT_EQ(server::TargetPixel(screen, -1, 0), 0u);
    // In a flat array of rows, x = 23 on row 0 would be index 23, the first pixel of row 1, so
    // this checks x against the width.
    EXPECT_EQ(server::TargetPixel(screen, W, 0), 0u);
}

TEST_F(Target, ValidateIsJournalledWithItsChanges) {
    const server::Target t = server::GetTarget(screen);
    startJournal();
    t.gc->funcs->ValidateGC(t.gc, GCForeground, &t.drawable->drawable);
    const auto entries = journal().named("target.ValidateGC");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].args,
              (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(t.gc), GCForeground,
                                          reinterpret_cast<std::intptr_t>(&t.drawable->drawable)}));
}

}  // namespace
