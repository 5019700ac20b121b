// The span operations: drawing first, then the deferral test, the
// revalidation rule and the translation of exactly the spans drawn; the
// solid filler's target foreground and its clipped span storage.
#include <cstring>
#include <functional>
#include <vector>

#include "support/painted_window.h"

namespace em8::test {
namespace {

using observe::Span;
using server::GCValues;

// Runs the span routines on a painted window and compares three records: the frame buffer, the
// target's pixels and the journal of calls. Each test sets the GC through change() first, because
// the assertions rely on the fill routine that the GC then carries. It builds its spans, makes the
// calls inside a JournalScope and picks the entries out by name. Tests that look for a
// revalidation clear pLastMap or prime it with a first fill, so that a colormap lookup, or its
// absence, has one meaning.
class SpanOps : public PaintedWindow {
protected:
    // Spans in screen coordinates, as the drawing routines pass them.
    struct SpanList {
        // Parallel to widths: entry i of both makes one span, so they must grow together.
        std::vector<DDXPointRec> points;
        std::vector<int> widths;
        // Counts the points alone; a shorter widths list would be read past its end.
        int n() const { return int(points.size()); }
    };
    // Coordinates are cut to 16 bits, so the list must stay within that range.
    SpanList spans(std::initializer_list<Span> list) {
        SpanList out;
        for (const Span &s : list) {
            out.points.push_back({int16_t(s.x), int16_t(s.y)});
            out.widths.push_back(s.width);
        }
        return out;
    }
    void solidFill(SpanList &s, int sorted = 1) {
        // A failed assertion returns from this helper only; the calling test goes on without the
        // fill having been made.
        ASSERT_EQ(gc->ops->FillSpans, em8to24SolidFillSpans);
        gc->ops->FillSpans(winDraw(), gc, s.n(), s.points.data(), s.widths.data(), sorted);
    }
};

TEST_F(SpanOps, DeferredSpansAreDrawnAndCountedOnly) {
    SpanList s = spans({{110, 60, 5}, {111, 61, 3}});
    // Widths 5 and 3 take 8 and 4 bytes after padding, 12 in all, so 16 is enough.
    std::vector<char> src(16, char(33));  // each span padded to 32 bits
    const std::vector<uint32_t> before = server::TargetPixels(screen());
    GCValues v;
    v.foreground = 12;
    // The routines are called by name rather than through gc->ops, which holds a single FillSpans
    // at a time, so both fills run here.
    const std::pair<const char *, std::function<void()>> calls[] = {
        {"general",
         [&] { em8to24GenFillSpans(winDraw(), gc, s.n(), s.points.data(), s.widths.data(), 1); }},
        {"solid",
         [&] { em8to24SolidFillSpans(winDraw(), gc, s.n(), s.points.data(), s.widths.data(), 1); }},
        {"set",
         [&] {
             em8to24SetSpans(winDraw(), gc, src.data(), s.points.data(), s.widths.data(), s.n(), 1);
         }},
    };
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        // The GC is changed before deferral is switched on, so that only the span call runs
        // deferred. The foregrounds are 12, 13 and 14 in turn.
        change(GCForeground, v);
        pLastMap = nullptr;  // a revalidation would show as a lookup
        em8to24Defer = 1;
        // The counter runs on from round to round, so each round measures its own step of one.
        const int skipped = em8to24DeferCnt;
        JournalScope journal;
        call();
        journal.stop();
        em8to24Defer = 0;
        EXPECT_EQ(em8to24DeferCnt, skipped + 1);
        EXPECT_NE(server::FrameBufferPixel(screen(), 110, 60), 0);
        EXPECT_EQ(journalCount("LookupIDByType"), 0u);
        EXPECT_EQ(journalCount("FindWindowWithOptional"), 0u);
        EXPECT_EQ(targetCalls() + journalCount("target.ValidateGC"), 0u);
        EXPECT_EQ(server::TargetPixels(screen()), before);
        ++v.foreground;
    }
}

TEST_F(SpanOps, RevalidationRuleSkipsTheTableCheckForTheLastDrawable) {
    SpanList s = spans({{110, 60, 5}});
    gc->ops->FillSpans(winDraw(), gc, s.n(), s.points.data(), s.widths.data(), 1);
    // These two assertions establish the state in which the next fill may skip the lookup: same
    // drawable, and a table claimed by this colormap.
    ASSERT_EQ(lastDrawableSerial, win->drawable.serialNumber);
    ASSERT_EQ(pLastMap, colours->map());
    JournalScope journal;
    gc->ops->FillSpans(winDraw(), gc, s.n(), s.points.data(), s.widths.data(), 1);
    EXPECT_EQ(journalCount("LookupIDByType"), 0u);
    // A store into the cached colormap withdraws the table's claim.
    em8to24StoreColors(colours->map(), 0, nullptr);
    // The store above passed a count of 0 and no list, so white can reach the target only if the
    // next fill reloads the table from the cells.
    colours->setCell(0, 0xffff, 0xffff, 0xffff);
    gc->ops->FillSpans(winDraw(), gc, s.n(), s.points.data(), s.widths.data(), 1);
    // The journal is still the one opened before the second fill, which counted 0, so this one
    // lookup belongs to the third.
    EXPECT_EQ(journalCount("LookupIDByType"), 1u);
    EXPECT_EQ(server::TargetPixel(screen(), 110, 60), targetWord(0xffff, 0xffff, 0xffff));
}

TEST_F(SpanOps, SolidFillUpdatesTheTargetForegroundOnlyWhenItChanges) {
    GCValues v;
    // Only the low byte fits an 8-bit pixel: 0x105 becomes 5, which both the frame buffer and the
    // target's colour must agree on.
    v.foreground = 0x105;
    change(GCForeground, v);
    SpanList s = spans({{105, 55, 10}, {105, 56, 10}});
    JournalScope journal;
    solidFill(s);
    solidFill(s);
    journal.stop();
    auto validations = journalEntries({"target.ValidateGC"});
    // Two fills but one validation: the second finds the target's foreground already right.
    ASSERT_EQ(validations.size(), 1u);
    EXPECT_EQ(validations[0].args[0], asArg(targetGC()));
    EXPECT_EQ(validations[0].args[1], std::intptr_t(GCForeground));
    EXPECT_EQ(validations[0].args[2], asArg(targetDrawable()));
    auto fills = journalEntries({"target.FillSpans"});
    ASSERT_EQ(fills.size(), 2u);
    for (const auto &f : fills) {
        EXPECT_EQ(f.words, std::vector<uint32_t>{colourOf(5)});
        EXPECT_EQ(f.spans, (std::vector<Span>{{105, 55, 10}, {105, 56, 10}}));
    }
    EXPECT_EQ(server::FrameBufferPixel(screen(), 105, 55), 5);
    // The last pixel of the second span: 105 + 10 - 1 = 114.
    EXPECT_EQ(server::TargetPixel(screen(), 114, 56), colourOf(5));
}

TEST_F(SpanOps, SolidFillPassesTheSortedFlagAndCallsTheTargetEvenForNoSpans) {
    SpanList none;
    // Listed bottom row first, so the list really is unsorted, as the flag 0 says.
    SpanList some = spans({{110, 61, 3}, {110, 60, 2}});
    JournalScope journal;
    solidFill(none, 0);
    solidFill(some, 0);
    auto fills = journalEntries({"target.FillSpans"});
    ASSERT_EQ(fills.size(), 2u);
    // The third argument is the number of spans left after clipping, the fourth the sorted flag.
    EXPECT_EQ(fills[0].args[2], 0);
    EXPECT_EQ(fills[0].args[3], 0) << "sorted flag";
    EXPECT_EQ(fills[1].args[2], 2);
    EXPECT_EQ(fills[1].args[3], 0) << "sorted flag";
}

TEST_F(SpanOps, SolidFillOutsideTheClipStillCallsTheTargetOnce) {
    // Neither span touches the window, so clipping leaves a count of 0, yet the call is still
    // made.
    SpanList s = spans({{10, 10, 20}, {300, 300, 4}});
    JournalScope journal;
    solidFill(s);
    auto fills = journalEntries({"target.FillSpans"});
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].args[2], 0);
    EXPECT_TRUE(fills[0].spans.empty());
}

// A clip of many boxes in one band: the clipped spans outgrow the stack
// storage and come from the heap; when that cannot be had the spans are
// drawn in the frame buffer but not on the target.
TEST_F(SpanOps, SolidFillClipsIntoMoreSpansThanTheStackHolds) {
    std::vector<xRectangle> stripes;
    for (int x = 0; x < 120; x += 2) stripes.push_back({int16_t(x), 0, 1, 80});  // 60 a band
    server::SetClipRects(gc, 0, 0, stripes);
    // The new rectangles take effect in the composite clip only once the GC is validated.
    server::ValidateGC(winDraw(), gc);
    GCValues v;
    v.foreground = 44;
    change(GCForeground, v);
    SpanList s;
    for (int y = 0; y < 20; ++y) {  // 20 spans × 60 boxes = 1200 entries
        // Each span is as wide as the window and so is cut by all 60 stripes.
        s.points.push_back({int16_t(kWinX), int16_t(kWinY + y)});
        s.widths.push_back(kWinW);
    }
    JournalScope journal;
    solidFill(s);
    journal.stop();
    auto fills = journalEntries({"target.FillSpans"});
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].args[2], 20 * 60);
    // A single allocation serves the whole clipped list.
    EXPECT_EQ(journalCount("Xalloc"), 1u);
    EXPECT_EQ(server::TargetPixel(screen(), kWinX, kWinY + 19), colourOf(44));
    // Column 1 lies in the gap between the stripes at 0 and 2 and must keep its old colour.
    EXPECT_NE(server::TargetPixel(screen(), kWinX + 1, kWinY + 19), colourOf(44));

    // A new colour tells the two fills apart: 45 must appear in the frame buffer while the target
    // stays at 44.
    v.foreground = 45;
    change(GCForeground, v);
    // Armed after change() and disarmed before the checks, so that the refusal meets the fill
    // alone.
    observe::faults().xalloc.arm(-1);
    JournalScope failing;
    solidFill(s);
    failing.stop();
    observe::faults().disarmAll();
    EXPECT_EQ(journalCount("target.FillSpans"), 0u);
    EXPECT_EQ(server::FrameBufferPixel(screen(), kWinX, kWinY), 45);
    EXPECT_EQ(server::TargetPixel(screen(), kWinX, kWinY), colourOf(44));
}

TEST_F(SpanOps, SetSpansTranslatesWhatTheFrameBufferHolds) {
    GCValues v;
    v.function = GXxor;
    change(GCFunction, v);
    const uint8_t old[6] = {1, 2, 3, 4, 5, 6};
    pokeFrameBuffer(120, 70, old);
    std::vector<char> src{char(0x10), char(0x20), char(0x30), char(0x40),
                          char(0x50), char(0x60), 0,          0};
    SpanList s = spans({{120, 70, 6}});
    JournalScope journal;
    // The count 1 and the flag 0 differ, so swapping the last two arguments would show in the clip
    // entry below.
    gc->ops->SetSpans(winDraw(), gc, src.data(), s.points.data(), s.widths.data(), s.n(), 0);
    journal.stop();
    auto clips = journalEntries({"miClipSpans"});
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].args[1], 1);  // the count, sixth argument of SetSpans
    EXPECT_EQ(clips[0].args[2], 0);  // the sorted flag, seventh
    auto sets = journalEntries({"target.SetSpans"});
    ASSERT_EQ(sets.size(), 1u);
    std::vector<uint32_t> want;
    // The words come from the combined pixels, not from the source: 1 ^ 0x10 gives 0x11, and the
    // last is 6 ^ 0x60 = 0x66.
    for (int i = 0; i < 6; ++i) want.push_back(colourOf(old[i] ^ (0x10 * (i + 1))));
    EXPECT_EQ(sets[0].words, want);
}

TEST_F(SpanOps, GeneralFillTranslatesExactlyTheClippedSpans) {
    GCValues v;
    v.function = GXinvert;
    change(GCFunction, v);
    ASSERT_EQ(gc->ops->FillSpans, em8to24GenFillSpans);
    // The first span loses x 90 to 99 at the left edge and keeps 10 pixels; the last starts at 215
    // and is cut at 220, keeping 5.
    SpanList s = spans({{90, 55, 20}, {150, 60, 5}, {215, 129, 30}});
    JournalScope journal;
    gc->ops->FillSpans(winDraw(), gc, s.n(), s.points.data(), s.widths.data(), 1);
    journal.stop();
    EXPECT_EQ(targetSpans("target.SetSpans"),
              (std::vector<Span>{{100, 55, 10}, {150, 60, 5}, {215, 129, 5}}));
    EXPECT_TRUE(shownInBox({100, 55, 110, 56}));
    EXPECT_TRUE(shownInBox({215, 129, 220, 130}));
}

TEST_F(SpanOps, SpansOnAPixmapReachNothingOnTheTarget) {
    PixmapPtr pix = server::CreatePixmap(screen(), 32, 32, 8);
    SpanList s = spans({{1, 1, 4}});
    // With no map claimed, a revalidation would have to look one up, so the zero count below shows
    // that none took place.
    pLastMap = nullptr;
    JournalScope journal;
    em8to24GenFillSpans(&pix->drawable, gc, s.n(), s.points.data(), s.widths.data(), 1);
    journal.stop();
    EXPECT_EQ(targetCalls(), 0u);
    EXPECT_EQ(journalCount("LookupIDByType"), 0u);
    // The pixmap is turned away before any clipping is done.
    EXPECT_EQ(journalCount("miClipSpans"), 0u);
}

}  // namespace
}  // namespace em8::test
