// translateSpan: the grow-only translate buffer, the bytes it reads from
// the frame buffer and what the target receives.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "support/module_fixture.h"
#include "translate/translate.h"

namespace em8::test {
namespace {

// Frame buffer rows are longer than the screen is wide, so that a read at
// y × width + x shows.
class TranslateBuffer : public ModuleFixture {
protected:
    server::ScreenConfig screenConfig(int) const override { return {640, 96, 707}; }

    void SetUp() override {
        ModuleFixture::SetUp();
        // Each test starts from an empty buffer.
        if (translateBuf != nullptr) Xfree(translateBuf);
        translateBuf = nullptr;
        translateBufLen = 0;
        for (uint32_t i = 0; i < 256; ++i) lookup[i] = 0x00010203u * i + 0x00400000u;
    }

    PixmapPtr frameBuffer() const { return server::FrameBuffer(screen()); }
    const uint8_t *base() const { return static_cast<const uint8_t *>(frameBuffer()->devPrivate); }
    int stride() const { return frameBuffer()->devKind; }
    void send(int x, int y, int width) {
        translateSpan(targetDrawable(), targetGC(), base(), stride(), x, y, width);
    }
};

TEST_F(TranslateBuffer, GrowsOnlyToExactlyTheWidestSpan) {
    JournalScope recording;
    send(0, 0, 100);
    EXPECT_EQ(translateBufLen, 100);
    send(0, 1, 100);
    send(5, 2, 60);
    EXPECT_EQ(translateBufLen, 100);
    send(0, 3, 101);
    EXPECT_EQ(translateBufLen, 101);
    recording.stop();

    const auto calls = journalEntries({"Xalloc", "Xfree", "target.SetSpans"});
    std::vector<std::string> names;
    for (const auto &e : calls) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Xalloc", "target.SetSpans", "target.SetSpans",
                                               "target.SetSpans", "Xfree", "Xalloc",
                                               "target.SetSpans"}));
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].args.at(0), 400);
    EXPECT_EQ(calls[4].args.at(0), calls[0].result) << "the old block goes back";
    EXPECT_EQ(calls[5].args.at(0), 404);
    EXPECT_EQ(asArg(translateBuf), calls[5].result);
}

TEST_F(TranslateBuffer, WidthZeroSendsOneEmptySpanWithoutAllocating) {
    JournalScope recording;
    send(3, 4, 0);
    recording.stop();
    EXPECT_EQ(journalCount("Xalloc"), 0u);
    EXPECT_EQ(translateBuf, nullptr);
    EXPECT_EQ(translateBufLen, 0);
    const auto sets = journalEntries({"target.SetSpans"});
    ASSERT_EQ(sets.size(), 1u);
    // {drawable, gc, psrc, nspans, sorted}
    EXPECT_EQ(sets[0].args, (std::vector<std::intptr_t>{asArg(targetDrawable()), asArg(targetGC()),
                                                         0, 1, 1}));
    EXPECT_EQ(sets[0].spans, (std::vector<observe::Span>{{3, 4, 0}}));
    EXPECT_TRUE(sets[0].words.empty());
}

TEST_F(TranslateBuffer, WorkedExampleSendsTheTableWordsOfTheBytes) {
    const uint8_t bytes[] = {0x01, 0x02, 0x01};
    pokeFrameBuffer(10, 20, bytes);
    JournalScope recording;
    send(10, 20, 3);
    recording.stop();
    const auto sets = journalEntries({"target.SetSpans"});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].spans, (std::vector<observe::Span>{{10, 20, 3}}));
    EXPECT_EQ(sets[0].words, (std::vector<uint32_t>{lookup[1], lookup[2], lookup[1]}));
}

// Spans anywhere on the screen, over a frame buffer of random bytes: each
// lands at the same place of the target, as the table words of the bytes
// at y × devKind + x.
TEST_F(TranslateBuffer, SpansLandAtTheSamePlaceOfTheTarget) {
    std::mt19937 rng(7);
    for (int y = 0; y < 96; ++y) {
        uint8_t *row = frameBufferRow(y);
        for (int x = 0; x < stride(); ++x) row[x] = static_cast<uint8_t>(rng());
    }
    struct Run {
        int x, y, width;
    };
    const Run runs[] = {{300, 40, 17}, {0, 0, 1}, {639, 95, 1}, {0, 95, 640}, {8, 33, 9}, {1, 1, 631}};
    for (const Run &r : runs) {
        send(r.x, r.y, r.width);
        const std::vector<uint32_t> target = server::TargetPixels(screen());
        const auto *memory = static_cast<const uint8_t *>(frameBuffer()->devPrivate);
        for (int i = 0; i < r.width; ++i) {
            const uint8_t byte = memory[static_cast<std::size_t>(r.y) * 707 + r.x + i];
            ASSERT_EQ(target[static_cast<std::size_t>(r.y) * 640 + r.x + i], lookup[byte])
                << "run at (" << r.x << ", " << r.y << "), pixel " << i;
        }
    }
}

// The dying process prints every allocation it asks for, so the message
// shows what was requested before the end.
void printAllocations(const observe::Entry &e) {
    if (e.name == "Xalloc" || e.name == "Xfree")
        std::fprintf(stderr, "%s %lld\n", e.name.c_str(), static_cast<long long>(e.args.at(0)));
}

using TranslateBufferDeathTest = TranslateBuffer;

TEST_F(TranslateBufferDeathTest, RefusedGrowthEndsTheServerAfterReleasingTheOldBlock) {
    send(0, 0, 100);
    EXPECT_EXIT(
        {
            observe::journal().onRecord = printAllocations;
            observe::journal().enable(true);
            observe::faults().xalloc.arm(-1);
            send(0, 1, 101);
        },
        ::testing::ExitedWithCode(1),
        "Xfree [0-9]+\nXalloc 404\nCannot allocate em8to24 translate buffer");
}

// A width whose byte count does not fit in 32 bits is asked for in full,
// never as a wrapped-round small block.
TEST_F(TranslateBufferDeathTest, WidthWhoseByteCountWrapsIsAskedForInFull) {
    EXPECT_EXIT(
        {
            observe::journal().onRecord = printAllocations;
            observe::journal().enable(true);
            observe::faults().xalloc.arm(-1);
            send(0, 0, 0x40000001);
        },
        ::testing::ExitedWithCode(1),
        "Xalloc 4294967300\nCannot allocate em8to24 translate buffer");
}

}  // namespace
}  // namespace em8::test
