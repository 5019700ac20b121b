// The journal records the host calls made from outside the server with the
// arguments tests assert on, and the fault switches make chosen calls fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/server_fixture.h"

namespace {

using em8::observe::Entry;
using em8::observe::FaultSwitch;
using em8::test::ServerFixture;
namespace server = em8::server;

// Entries hold arguments and results as integers, so pointers are converted the same way before
// they are compared.
std::intptr_t arg(const void *p) {
    return reinterpret_cast<std::intptr_t>(p);
}

class Journal : public ServerFixture {};

// These calls come before startJournal, so the fixture must begin with recording off.
TEST_F(Journal, RecordsNothingWhileOff) {
    void *p = Xalloc(8);
    Xfree(p);
    LookupIDByType(1, RT_COLORMAP);
    EXPECT_TRUE(journal().entries().empty());
}

// The object, its ID and the pixmap are made before recording starts, so their calls stay out of
// the journal. From startJournal to enable(false) the order of calls fixes the indexes used in the
// checks below.
TEST_F(Journal, ServicesRecordTheirArgumentsAndResults) {
    int object = 0;
    const XID id = server::NewResourceID();
    server::AddResource(id, RT_COLORMAP, &object);
    PixmapPtr pixmap = makePixmap(2, 2);
    // Two rectangles, 4 by 2 each, cover the same rows with a gap between them. They form one band
    // of two boxes, which the band and clipping results below rely on.
    xRectangle rects[] = {{0, 0, 4, 2}, {8, 0, 4, 2}};

    std::vector<std::string> seen;
    startJournal();
    journal().onRecord = [&seen](const Entry &e) { seen.push_back(e.name); };
    void *block = Xalloc(24);
    Xfree(block);
    LookupIDByType(id, RT_COLORMAP);
    // The ID exists but as another type, so the lookup finds nothing and the entry's result is 0.
    LookupIDByType(id, RT_WINDOW);
    const int index = AllocateGCPrivateIndex();
    AllocateGCPrivate(screen, index, 12);
    RegionPtr reg = miRectsToRegion(2, rects, 0);
    const int band = miFindMaxBand(reg);
    DDXPointRec pts[] = {{2, 1}, {0, 9}};
    int widths[] = {9, 3};
    // Each span can be cut into as many pieces as the widest band has boxes: 2 spans times 2 boxes
    // needs room for 4.
    DDXPointRec outPts[4];
    int outWidths[4];
    const int clipped = miClipSpans(reg, pts, widths, 2, outPts, outWidths, 1);
    // miRegionInit and miRegionUninit are called while recording but leave no entry, so 15 calls
    // give 13 names. An entry for work done inside the server, such as an allocation, would also
    // break the list.
    RegionRec other;
    miRegionInit(&other, nullptr, 0);
    miIntersect(&other, reg, reg);
    miTranslateRegion(reg, 3, -4);
    miRegionDestroy(reg);
    miRegionUninit(&other);
    cfbDestroyPixmap(pixmap);
    // Recording stops before the checks, so nothing they call can add entries.
    journal().enable(false);

    const std::vector<std::string> names = {"Xalloc",
                                            "Xfree",
                                            "LookupIDByType",
                                            "LookupIDByType",
                                            "AllocateGCPrivateIndex",
                                            "AllocateGCPrivate",
                                            "miRectsToRegion",
                                            "miFindMaxBand",
                                            "miClipSpans",
                                            "miIntersect",
                                            "miTranslateRegion",
                                            "miRegionDestroy",
                                            "cfbDestroyPixmap"};
    // A mismatch ends the test here, since the indexes e[0] to e[12] below need exactly these
    // entries.
    ASSERT_EQ(journal().names(), names);
    EXPECT_EQ(seen, names);  // onRecord sees each entry as it is made
    const auto &e = journal().entries();
    EXPECT_EQ(e[0].args, (std::vector<std::intptr_t>{24}));
    EXPECT_EQ(e[0].result, arg(block));
    EXPECT_EQ(e[1].args, (std::vector<std::intptr_t>{arg(block)}));
    EXPECT_EQ(e[2].args, (std::vector<std::intptr_t>{static_cast<std::intptr_t>(id), RT_COLORMAP}));
    EXPECT_EQ(e[2].result, arg(&object));
    EXPECT_EQ(e[3].result, 0);
    EXPECT_EQ(e[4].result, index);
    // The fixture's screen is recorded as 0, followed by the index and the size asked for.
    EXPECT_EQ(e[5].args, (std::vector<std::intptr_t>{0, index, 12}));
    EXPECT_EQ(e[5].result, 1);
    // The count and the last argument are recorded, but not the pointer to the rectangles.
    EXPECT_EQ(e[6].args, (std::vector<std::intptr_t>{2, 0}));
    EXPECT_EQ(e[6].result, arg(reg));
    EXPECT_EQ(e[7].args, (std::vector<std::intptr_t>{arg(reg)}));
    EXPECT_EQ(e[7].result, band);
    EXPECT_EQ(band, 2);
    EXPECT_EQ(e[8].args, (std::vector<std::intptr_t>{arg(reg), 2, 1}));
    // Points and widths are joined into x, y, width. These are the spans as passed in, before
    // clipping.
    EXPECT_EQ(e[8].spans, (std::vector<em8::observe::Span>{{2, 1, 9}, {0, 9, 3}}));
    EXPECT_EQ(e[8].result, clipped);
    EXPECT_EQ(clipped, 2);  // (2,1) 2 wide and (8,1) 3 wide; row 9 is outside
    EXPECT_EQ(e[9].args, (std::vector<std::intptr_t>{arg(&other), arg(reg), arg(reg)}));
    EXPECT_EQ(e[10].args, (std::vector<std::intptr_t>{arg(reg), 3, -4}));
    // The region is already destroyed by now; its address is compared as a number and not
    // followed.
    EXPECT_EQ(e[11].args, (std::vector<std::intptr_t>{arg(reg)}));
    EXPECT_EQ(e[12].args, (std::vector<std::intptr_t>{arg(pixmap)}));
}

// The first skip calls pass, the next count calls fail, and later ones pass again. Count 2 with
// skip 1 gives pass, fail, fail, pass. A negative count does not run out, and a count of 0 trips
// nothing.
TEST(FaultSwitchRules, SkipThenFailCountOrForever) {
    struct Case {
        int count, skip;
        std::vector<bool> trips;
    } cases[] = {
        {0, 0, {false, false, false}},       {1, 0, {true, false, false}},
        {1, 2, {false, false, true, false}}, {2, 1, {false, true, true, false}},
        {-1, 1, {false, true, true, true}},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh switch, so calls counted by one case cannot shift the next.
        FaultSwitch s;
        s.arm(c.count, c.skip);
        std::vector<bool> got;
        for (std::size_t i = 0; i < c.trips.size(); ++i) got.push_back(s.trip());
        EXPECT_EQ(got, c.trips) << "count " << c.count << " skip " << c.skip;
    }
}

class Faults : public ServerFixture {};

TEST_F(Faults, EachSwitchFailsItsServiceAndIsStillJournalled) {
    int object = 0;
    const XID id = server::NewResourceID();
    server::AddResource(id, RT_COLORMAP, &object);
    const int index = AllocateGCPrivateIndex();

    startJournal();
    // One failure after one pass: the middle allocation fails, and the first and third succeed and
    // must be freed.
    faults().xalloc.arm(1, 1);
    void *first = Xalloc(4);
    void *second = Xalloc(4);
    void *third = Xalloc(4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    Xfree(first);
    Xfree(third);

    // Without arguments arm() fails a single call, as the second lookup shows.
    faults().lookupID.arm();
    EXPECT_EQ(LookupIDByType(id, RT_COLORMAP), nullptr);
    EXPECT_EQ(LookupIDByType(id, RT_COLORMAP), &object);

    // This switch stays on through both calls and needs disarm() before the service works again.
    faults().allocateGCPrivate.arm(-1);
    EXPECT_FALSE(AllocateGCPrivate(screen, index, 8));
    EXPECT_FALSE(AllocateGCPrivate(screen, index, 8));
    faults().allocateGCPrivate.disarm();
    EXPECT_TRUE(AllocateGCPrivate(screen, index, 8));

    const auto allocs = journal().named("Xalloc");
    ASSERT_EQ(allocs.size(), 3u);
    // A forced failure is recorded like any other call, with the null it returned as 0.
    EXPECT_EQ(allocs[1].result, 0);
    const auto lookups = journal().named("LookupIDByType");
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_EQ(lookups[0].result, 0);
    EXPECT_EQ(lookups[1].result, arg(&object));
    EXPECT_EQ(journal().count("AllocateGCPrivate"), 3u);
}

TEST_F(Faults, RendererSwitchesRefuseGCCreationAndOpsCopies) {
    PixmapPtr pixmap = makePixmap(4, 4);
    // startJournal is not called in this test: the switches work without recording. The renderer's
    // refusal has to reach the caller of CreateGC as null, and the next attempt succeeds.
    faults().cfbCreateGC.arm();
    EXPECT_EQ(server::CreateGC(&pixmap->drawable), nullptr);
    GCPtr gc = server::CreateGC(&pixmap->drawable);
    ASSERT_NE(gc, nullptr);

    faults().createGCOps.arm();
    EXPECT_EQ(miCreateGCOps(gc->ops), nullptr);
    GCOps *copy = miCreateGCOps(gc->ops);
    ASSERT_NE(copy, nullptr);
    copy->devPrivate = 1;
    // The GC's ops pointer was never switched to the copy, so destroying the copy first leaves the
    // GC usable for FreeGC.
    miDestroyGCOps(copy);
    server::FreeGC(gc);
}

}  // namespace
