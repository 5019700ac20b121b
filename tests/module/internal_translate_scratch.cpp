// Scratch storage for clipped span lists: stack for small lists, host heap
// beyond, and "cannot be obtained" for counts that overflow or storage the
// host refuses.
#include <gtest/gtest.h>

#include <climits>

#include "support/module_fixture.h"
#include "translate/translate.h"

namespace em8::test {
namespace {

// Runs SpanScratch through a table of sizes and checks its answers against the host calls in the
// journal. One parameterized test takes a row, arms the Xalloc fault if the row asks for it,
// builds the scratch in an inner block, then fills and rereads its storage. The journal is read
// after the block has ended. Teardown resets the shared fault and journal state so that one row
// cannot affect the next.
struct ScratchCase {
    const char *name;
    int n, m;
    bool failAlloc;
    bool obtained;
    std::size_t entries;
    long allocBytes;  // the one Xalloc expected, or -1 for none
};

// Test names show the case's name, not its bytes.
void PrintTo(const ScratchCase &c, std::ostream *os) { *os << c.name; }

class SpanScratchCases : public ::testing::TestWithParam<ScratchCase> {
protected:
    void TearDown() override {
        observe::faults().disarmAll();
        observe::journal().enable(false);
        observe::journal().clear();
    }
};

// One entry costs a width and a point: 8 bytes with a 4-byte int and a 4-byte point, so the 300 *
// 70 = 21000 entries of LargeList expect one request of 168000 bytes.
constexpr long kEntryBytes = static_cast<long>(sizeof(int) + sizeof(DDXPointRec));

TEST_P(SpanScratchCases, ObtainsWhatItCan) {
    const ScratchCase &c = GetParam();
    if (c.failAlloc) observe::faults().xalloc.arm(-1);
    JournalScope recording;
    {
        SpanScratch scratch(c.n, c.m);
        EXPECT_EQ(scratch.obtained(), c.obtained);
        EXPECT_EQ(scratch.entries(), c.entries);
        EXPECT_EQ(scratch.onHeap(), c.allocBytes >= 0 && !c.failAlloc);
        if (c.obtained) {
            // Holds for empty lists too: NoSpans counts as obtained with 0 entries.
            ASSERT_NE(scratch.points(), nullptr);
            ASSERT_NE(scratch.widths(), nullptr);
            // Every entry is usable storage (the sanitizers watch the ends).
            for (std::size_t i = 0; i < scratch.entries(); ++i) {
                scratch.points()[i] = {static_cast<int16_t>(i), 1};
                scratch.widths()[i] = static_cast<int>(i);
            }
            // Reading back after all the writes catches points and widths that overlap. The
            // largest index, 20999, fits int16_t.
            for (std::size_t i = 0; i < scratch.entries(); ++i) {
                ASSERT_EQ(scratch.points()[i].x, static_cast<int16_t>(i));
                ASSERT_EQ(scratch.widths()[i], static_cast<int>(i));
            }
        }
    }
    // Stopped after the block so that the free made when the scratch is destroyed is recorded.
    recording.stop();
    const auto allocs = journalEntries({"Xalloc"});
    const auto frees = journalEntries({"Xfree"});
    if (c.allocBytes < 0) {
        EXPECT_TRUE(allocs.empty());
        EXPECT_TRUE(frees.empty());
        return;
    }
    ASSERT_EQ(allocs.size(), 1u);
    EXPECT_EQ(allocs[0].args.at(0), c.allocBytes);
    if (c.failAlloc) {
        EXPECT_TRUE(frees.empty());
    } else {
        ASSERT_EQ(frees.size(), 1u) << "heap storage goes back when the scratch ends";
        EXPECT_EQ(frees[0].args.at(0), allocs[0].result);
    }
}

// INT_MAX * INT_MAX is about 2^62 entries, and at 8 bytes each the size passes 64 bits; that row
// expects a refusal before any Xalloc, while HeapRefused expects a request that fails.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SpanScratchCases,
    ::testing::Values(
        ScratchCase{"NoSpans", 0, 3, false, true, 0, -1},
        ScratchCase{"EmptyClip", 5, 0, false, true, 0, -1},
        ScratchCase{"NegativeCount", -1, 3, false, true, 0, -1},
        ScratchCase{"FiveSpansThreeBoxBand", 5, 3, false, true, 15, -1},
        ScratchCase{"StackLimit", SpanScratch::kStackEntries, 1, false, true,
                    SpanScratch::kStackEntries, -1},
        ScratchCase{"JustPastTheStack", SpanScratch::kStackEntries + 1, 1, false, true,
                    SpanScratch::kStackEntries + 1, (SpanScratch::kStackEntries + 1) * kEntryBytes},
        ScratchCase{"LargeList", 300, 70, false, true, 21000, 21000 * kEntryBytes},
        ScratchCase{"HeapRefused", 300, 70, true, false, 0, 21000 * kEntryBytes},
        ScratchCase{"ByteCountOverflows", INT_MAX, INT_MAX, false, false, 0, -1}),
    [](const ::testing::TestParamInfo<ScratchCase> &param) { return param.param.name; });

}  // namespace
}  // namespace em8::test
