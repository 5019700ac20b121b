// The area siphons: deferral, the order in which boxes and rows reach the
// target, the solid variant's foreground update, and which screen's target
// a drawable goes to.  Regions are in screen coordinates.
#include <gtest/gtest.h>

#include <random>

#include "support/module_fixture.h"

namespace em8::test {
namespace {

// Sends regions from two windows, one on each screen, through the plain and the solid siphon and
// checks what the journal and the target's pixels then hold. SetUp fills both frame buffers with
// repeatable bytes and replaces the shared lookup table with known words. The table must be
// claimed for a drawable before its words are replaced: a siphon that finds no valid claim
// validates first, and that may reload the table. Tests on the second window therefore claim it
// again, while others clear pLastMap to provoke that validation or to show that it is absent.
class SiphonArea : public ModuleFixture {
protected:
    // The tests that tell one target from another need a second screen.
    int screenCount() const override { return 2; }

    void SetUp() override {
        ModuleFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the screens are used.
        if (HasFatalFailure()) return;
        for (int n = 0; n < 2; ++n) {
            // Placed at the origin, so window and screen coordinates are the same.
            windows_[n] = mappedWindow(0, 0, 200, 100, screen(n)->defColormap, n);
            ASSERT_NE(windows_[n], nullptr);
            // Seeds 1 and 2 give each screen its own bytes, the same on every run, so reading the
            // wrong frame buffer shows up as wrong words.
            std::mt19937 rng(static_cast<unsigned>(n + 1));
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 200; ++x) frameBufferRow(y, n)[x] = static_cast<uint8_t>(rng());
        }
        // Claim the table for window 0, then give it recognisable words.
        em8to24LookupColor(drawable(0), nullptr, 0);
        ASSERT_NE(pLastMap, nullptr);
        // Each index gets a different word, for example 2 gives 0x00100602, so a wrong index
        // cannot pass as the right one.
        for (uint32_t i = 0; i < 256; ++i) lookup[i] = 0x00100000u + i * 0x0301u;
    }

    DrawablePtr drawable(int n) const { return &windows_[n]->drawable; }

    // The per-pixel model of a plain siphon: inside the boxes the table
    // word of the frame-buffer byte, elsewhere what the target held before.
    void expectTargetShowsTranslatedBoxes(const std::vector<BoxRec> &boxes,
                                          const std::vector<uint32_t> &before, int n = 0) {
        const std::vector<uint32_t> pixels = server::TargetPixels(screen(n));
        const int width = screen(n)->width, height = screen(n)->height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool inside = false;
                // Boxes are half open: x2 and y2 lie outside. An empty list, or a box whose y2 is
                // not above its y1, covers no pixel.
                for (const BoxRec &b : boxes)
                    inside = inside || (x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2);
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                // Being fatal, this stops at the first wrong pixel instead of reporting thousands.
                ASSERT_EQ(pixels[at], inside ? lookup[frameBufferRow(y, n)[x]] : before[at])
                    << "(" << x << ", " << y << ")";
            }
    }

private:
    WindowPtr windows_[2]{};
};

TEST_F(SiphonArea, DeferredCallsOnlyCount) {
    GCPtr pTargetGC = targetGC();
    // Kept to show that the deferred solid call leaves the target's foreground alone.
    const uint32_t foreground = pTargetGC->fgPixel;
    pLastMap = nullptr;  // a validation, had there been one, would show
    em8to24Defer = 1;
    JournalScope recording;
    // The region is not even read.
    em8to24SiphonArea(drawable(0), nullptr);
    EXPECT_EQ(em8to24DeferCnt, 1);
    em8to24SiphonAreaSolid(drawable(0), nullptr, 0x42);
    EXPECT_EQ(em8to24DeferCnt, 2);
    recording.stop();
    EXPECT_TRUE(observe::journal().entries().empty());
    EXPECT_EQ(pLastMap, nullptr);
    EXPECT_EQ(pTargetGC->fgPixel, foreground);
    // The calls count themselves but leave the flag for whoever raised it.
    EXPECT_EQ(em8to24Defer, 1);
}

struct RegionCase {
    const char *name;
    std::vector<BoxRec> boxes;
    bool single;  // data null: the extents are the one box
    // The expected target calls in order, one span for each row.
    std::vector<observe::Span> rows;
};

// Test names show the case's name, not its bytes.
void PrintTo(const RegionCase &c, std::ostream *os) { *os << c.name; }

class SiphonRegions : public SiphonArea, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(SiphonRegions, RowsTopDownBoxByBox) {
    const RegionCase &c = GetParam();
    // Owns the storage behind region(), so it has to outlive the siphon call.
    BoxList region(c.boxes, c.single);
    const std::vector<uint32_t> before = server::TargetPixels(screen());
    JournalScope recording;
    em8to24SiphonArea(drawable(0), region.region());
    recording.stop();
    std::vector<observe::Span> rows;
    for (const auto &e : journalEntries({"target.SetSpans"})) {
        ASSERT_EQ(e.args.at(0), asArg(targetDrawable()));
        ASSERT_EQ(e.args.at(1), asArg(targetGC()));
        // Each row travels in a call of its own, never as part of a longer list.
        ASSERT_EQ(e.spans.size(), 1u);
        rows.push_back(e.spans[0]);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(journalCount("LookupIDByType"), 0u) << "the table was valid for the window";
    // The journal proves the order; this proves the pixels, including that nothing outside the
    // boxes changed.
    expectTargetShowsTranslatedBoxes(c.boxes, before);
}

// In Banded the first two boxes share rows 0 and 1, yet both rows of the left box come before the
// first of the right one, so the order is by box and not by scan line. BoxWithoutRows has one box
// with y1 equal to y2 and one with y2 above y1 on the screen; neither may send a row.
INSTANTIATE_TEST_SUITE_P(
    Regions, SiphonRegions,
    ::testing::Values(
        RegionCase{"ExtentsOnly", {{10, 5, 14, 7}}, true, {{10, 5, 4}, {10, 6, 4}}},
        RegionCase{"TwoBoxes",
                   {{0, 0, 3, 2}, {5, 10, 7, 13}},
                   false,
                   {{0, 0, 3}, {0, 1, 3}, {5, 10, 2}, {5, 11, 2}, {5, 12, 2}}},
        RegionCase{"Banded",
                   {{0, 0, 2, 2}, {50, 0, 53, 2}, {1, 2, 199, 3}},
                   false,
                   {{0, 0, 2}, {0, 1, 2}, {50, 0, 3}, {50, 1, 3}, {1, 2, 198}}},
        RegionCase{"NoBoxes", {}, false, {}},
        RegionCase{"BoxWithoutRows", {{4, 9, 8, 9}, {4, 9, 8, 3}}, false, {}}),
    [](const ::testing::TestParamInfo<RegionCase> &param) { return param.param.name; });

TEST_F(SiphonArea, UnvalidatedDrawableIsValidatedFirst) {
    // Withdraws the claim made in SetUp.
    pLastMap = nullptr;
    BoxList region({{0, 0, 1, 1}}, true);
    JournalScope recording;
    em8to24SiphonArea(drawable(0), region.region());
    recording.stop();
    // The order matters as much as the names: a lookup after the row was sent would mean it was
    // translated through a stale table.
    EXPECT_EQ(journalNames({"LookupIDByType", "target.SetSpans"}),
              (std::vector<std::string>{"LookupIDByType", "target.SetSpans"}));
    EXPECT_NE(pLastMap, nullptr);
}

TEST_F(SiphonArea, SolidFillValidatesTheTargetOnlyWhenTheColourChanges) {
    lookup[0xff] = 0x00abcdefu;
    lookup[0x10] = 0x00000010u;
    // Differs from the word for 0xff, so the first call has to update the foreground.
    targetGC()->fgPixel = 0;
    BoxList threeRows({{20, 30, 25, 33}}, true);
    BoxList empty({}, false);

    JournalScope recording;
    // 0x1ff and 0xff both select lookup[0xff], so the second call finds the foreground already set
    // and validates nothing.
    em8to24SiphonAreaSolid(drawable(0), threeRows.region(), 0x1ff);  // only the low byte counts
    em8to24SiphonAreaSolid(drawable(0), threeRows.region(), 0xff);
    em8to24SiphonAreaSolid(drawable(0), empty.region(), 0x10);
    recording.stop();

    const auto calls = journalEntries({"target.ValidateGC", "target.FillSpans"});
    std::vector<std::string> names;
    for (const auto &e : calls) names.push_back(e.name);
    // One validation and three rows, three more rows, then a lone validation for the empty region:
    // 1 + 3 + 3 + 1 = 8.
    EXPECT_EQ(names,
              (std::vector<std::string>{"target.ValidateGC", "target.FillSpans", "target.FillSpans",
                                        "target.FillSpans", "target.FillSpans", "target.FillSpans",
                                        "target.FillSpans", "target.ValidateGC"}));
    ASSERT_EQ(calls.size(), 8u);
    const std::vector<std::intptr_t> validateArgs{asArg(targetGC()), GCForeground,
                                                  asArg(targetDrawable())};
    EXPECT_EQ(calls[0].args, validateArgs);
    EXPECT_EQ(calls[7].args, validateArgs);
    for (int i = 1; i <= 6; ++i) {
        const auto &fill = calls[static_cast<std::size_t>(i)];
        // {drawable, gc, nspans, sorted}
        EXPECT_EQ(fill.args, (std::vector<std::intptr_t>{asArg(targetDrawable()), asArg(targetGC()), 1, 1}));
        // Entries 1 to 3 are rows 30 to 32 of the first call; entry 4 starts again at 30 for the
        // second.
        EXPECT_EQ(fill.spans, (std::vector<observe::Span>{{20, 30 + (i - 1) % 3, 5}}));
        EXPECT_EQ(fill.words, (std::vector<uint32_t>{0x00abcdefu}));
    }
    EXPECT_EQ(targetGC()->fgPixel, 0x10u) << "an empty region still updates the foreground";
    const std::vector<uint32_t> pixels = server::TargetPixels(screen());
    for (int y = 30; y < 33; ++y)
        for (int x = 20; x < 25; ++x)
            ASSERT_EQ(pixels[static_cast<std::size_t>(y) * screen()->width + x], 0x00abcdefu);
    // Row 33 is the box's y2 and must stay untouched.
    EXPECT_EQ(pixels[static_cast<std::size_t>(33) * screen()->width + 20], 0u);
}

TEST_F(SiphonArea, DrawableOnScreenOneGoesToTheTargetOfScreenOne) {
    // Moves the claim to the second window before the words are replaced; SetUp made it for the
    // first.
    em8to24LookupColor(drawable(1), nullptr, 0);
    for (uint32_t i = 0; i < 256; ++i) lookup[i] = 0x00200000u + i;
    BoxList region({{3, 4, 9, 6}}, true);
    JournalScope recording;
    em8to24SiphonArea(drawable(1), region.region());
    em8to24SiphonAreaSolid(drawable(1), region.region(), 0x33);
    recording.stop();
    for (const auto &e : journalEntries({"target.SetSpans", "target.FillSpans"})) {
        EXPECT_EQ(e.args.at(0), asArg(targetDrawable(1))) << e.name;
        EXPECT_EQ(e.args.at(1), asArg(targetGC(1))) << e.name;
    }
    const auto validates = journalEntries({"target.ValidateGC"});
    ASSERT_EQ(validates.size(), 1u);
    EXPECT_EQ(validates[0].args.at(0), asArg(targetGC(1)));
    EXPECT_EQ(validates[0].args.at(2), asArg(targetDrawable(1)));
    // These counts also guard the loop above, which would pass on an empty journal. The box covers
    // rows 4 and 5, so each siphon sends two.
    EXPECT_EQ(journalCount("target.SetSpans"), 2u);
    EXPECT_EQ(journalCount("target.FillSpans"), 2u);
}

// The target is found through the screen that the frame buffer itself
// names, not through the drawable's screen record.
TEST_F(SiphonArea, TargetComesFromTheFrameBuffersScreen) {
    // A copy of screen 0's record whose frame buffer is that of screen 1. The number stays 0, so a
    // target chosen by screen number would be the wrong one.
    ScreenRec alias = *screen(0);
    alias.myNum = 0;
    alias.devPrivate = server::FrameBuffer(screen(1));
    // A copy, so that the real window keeps its own screen pointer.
    DrawableRec drawableOnAlias = *drawable(0);
    drawableOnAlias.pScreen = &alias;
    lastDrawableSerial = drawableOnAlias.serialNumber;  // the table stands: no validation
    BoxList region({{0, 0, 2, 1}}, true);
    JournalScope recording;
    em8to24SiphonArea(&drawableOnAlias, region.region());
    recording.stop();
    const auto sets = journalEntries({"target.SetSpans"});
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].args.at(0), asArg(targetDrawable(1)));
    // The bytes too are read from the frame buffer of screen 1, the first two of its top row.
    EXPECT_EQ(sets[0].words, (std::vector<uint32_t>{lookup[frameBufferRow(0, 1)[0]],
                                                    lookup[frameBufferRow(0, 1)[1]]}));
}

}  // namespace
}  // namespace em8::test
