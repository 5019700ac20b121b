// Registration of screens: the private index once per server generation,
// the private area on every screen, the target entry, and the refusals.
#include <gtest/gtest.h>

#include "support/module_fixture.h"
#include "em8to24_private.h"

namespace em8::test {
namespace {

// Checks how screens are registered, by recording the host calls in a journal and reading the
// module's global tables directly. A typical test adds screens, opens a JournalScope, calls the
// module, stops the recording and then filters the entries by name. Screens are numbered in the
// order they are added, and that number selects the em8to24Info entry. The globals outlive a test,
// so SetUp and TearDown reset the server and its faults around each one.
class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        observe::faults().disarmAll();
        server::ResetServer();
        // Several tests expect a null pTargetGC for screens they did not register, so entries left
        // by an earlier test must go.
        for (em8to24ScreenInfo &info : em8to24Info) info = {};
    }
    // Runs even when an ASSERT ends a test early, so neither an armed fault nor an open recording
    // reaches the next test.
    void TearDown() override {
        observe::faults().disarmAll();
        observe::journal().enable(false);
        observe::journal().clear();
        server::ResetServer();
    }
    // Host-made values the module must store without reading them.
    static void *fake(std::uintptr_t v) { return reinterpret_cast<void *>(v); }
};

TEST_F(Registration, TwoScreensShareOneIndexAndEachAsksForItsArea) {
    ScreenPtr first = server::AddScreen({});
    ScreenPtr second = server::AddScreen({});
    JournalScope recording;
    // A null target drawable and GC are accepted: registration still succeeds.
    EXPECT_EQ(em8to24Init(first, fake(1), nullptr, nullptr), TRUE);
    EXPECT_EQ(em8to24Init(second, fake(2), nullptr, nullptr), TRUE);
    recording.stop();
    const auto indexes = journalEntries({"AllocateGCPrivateIndex"});
    // The first call brings em8to24Generation level with serverGeneration, so the second finds the
    // index current and asks for none.
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(em8to24GCPrivateIndex, indexes[0].result);
    EXPECT_EQ(em8to24Generation, serverGeneration);
    const auto areas = journalEntries({"AllocateGCPrivate"});
    ASSERT_EQ(areas.size(), 2u);
    // The arguments are screen number, index and size, so the second screen must give {1, index,
    // sizeof(em8to24GCPrivRec)}.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(areas[i].args, (std::vector<std::intptr_t>{static_cast<std::intptr_t>(i),
                                                             em8to24GCPrivateIndex,
                                                             sizeof(em8to24GCPrivRec)}));
}

TEST_F(Registration, NewGenerationAllocatesANewIndex) {
    ScreenPtr pScreen = server::AddScreen({});
    // Takes an index under the old generation first; without it, the allocation seen later would
    // not show that a stale index is replaced.
    ASSERT_TRUE(em8to24AllocatePrivates(pScreen));
    const uint32_t before = serverGeneration;
    server::ResetServer();
    ASSERT_NE(serverGeneration, before);
    pScreen = server::AddScreen({});
    JournalScope recording;
    EXPECT_TRUE(em8to24Init(pScreen, nullptr, nullptr, nullptr));
    EXPECT_TRUE(em8to24AllocatePrivates(pScreen));
    recording.stop();
    // Init asks for an index and an area, and the direct call after it adds only an area: the
    // index is per generation, the area per call.
    EXPECT_EQ(journalNames({"AllocateGCPrivateIndex", "AllocateGCPrivate"}),
              (std::vector<std::string>{"AllocateGCPrivateIndex", "AllocateGCPrivate",
                                        "AllocateGCPrivate"}));
    EXPECT_EQ(em8to24Generation, serverGeneration);
}

TEST_F(Registration, InitFillsTheEntryOfItsScreen) {
    // Two screens come first so that the tested one is number 2; a write to a fixed entry 0 would
    // show.
    server::AddScreen({});
    server::AddScreen({});
    ScreenPtr third = server::AddScreen({});
    ASSERT_EQ(third->myNum, 2);
    auto *d = static_cast<DrawablePtr>(fake(0xd0));
    auto *g = static_cast<GCPtr>(fake(0x60));
    EXPECT_EQ(em8to24Init(third, fake(0x4), d, g), TRUE);
    EXPECT_EQ(em8to24Info[2].pTargetGC, g);
    EXPECT_EQ(em8to24Info[2].pTargetDrawable, d);
    EXPECT_EQ(em8to24Info[2].hostArg, fake(0x4));
    EXPECT_EQ(em8to24Info[0].pTargetGC, nullptr);
    EXPECT_EQ(em8to24Info[1].pTargetGC, nullptr);
}

TEST_F(Registration, RefusedAreaLeavesTheEntryAndKeepsTheIndex) {
    ScreenPtr pScreen = server::AddScreen({});
    // Recognizable old values tell an untouched entry from a cleared one. The order here is GC,
    // drawable, host argument, while em8to24Init takes the host argument first and the GC last.
    em8to24Info[0] = {static_cast<GCPtr>(fake(0x11)), static_cast<DrawablePtr>(fake(0x22)),
                      fake(0x33)};
    // Refuses a single request, so the first Init fails and the retry succeeds.
    observe::faults().allocateGCPrivate.arm(1);
    JournalScope recording;
    EXPECT_EQ(em8to24Init(pScreen, fake(1), static_cast<DrawablePtr>(fake(2)),
                          static_cast<GCPtr>(fake(3))),
              FALSE);
    EXPECT_EQ(em8to24Info[0].pTargetGC, fake(0x11));
    EXPECT_EQ(em8to24Info[0].pTargetDrawable, fake(0x22));
    EXPECT_EQ(em8to24Info[0].hostArg, fake(0x33));
    // The index was obtained before the area was refused and stays valid, which is why two Init
    // calls add up to one index request.
    EXPECT_EQ(em8to24Generation, serverGeneration);
    // The retry asks again for the area, with the same index.
    EXPECT_EQ(em8to24Init(pScreen, fake(1), static_cast<DrawablePtr>(fake(2)),
                          static_cast<GCPtr>(fake(3))),
              TRUE);
    recording.stop();
    EXPECT_EQ(journalCount("AllocateGCPrivateIndex"), 1u);
    const auto areas = journalEntries({"AllocateGCPrivate"});
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].args, areas[1].args);
    EXPECT_EQ(em8to24Info[0].pTargetGC, fake(3));
}

// A screen number past the 16-entry tables is refused before the host is
// asked for anything, and no table entry is touched.
TEST_F(Registration, ScreenNumberOutsideTheTablesIsRefused) {
    // Valid numbers run from 0 to 15, so -1 and 16 are the nearest misses on either side.
    for (int myNum : {-1, MAXSCREENS, 1000}) {
        ScreenRec bogus{};
        bogus.myNum = myNum;
        const uint32_t generation = em8to24Generation;
        JournalScope recording;
        EXPECT_EQ(em8to24Init(&bogus, fake(1), static_cast<DrawablePtr>(fake(2)),
                              static_cast<GCPtr>(fake(3))),
                  FALSE)
            << myNum;
        recording.stop();
        // The journal is read unfiltered, so a host call of any name fails the test.
        EXPECT_TRUE(observe::journal().entries().empty()) << myNum;
        EXPECT_EQ(em8to24Generation, generation);
        for (const em8to24ScreenInfo &info : em8to24Info) EXPECT_EQ(info.pTargetGC, nullptr);
    }
}

// The colormap hooks keep one entry per screen and ignore a screen number
// they have no entry for.
TEST_F(Registration, InstalledColormapsAreKeptPerScreen) {
    ScreenRec screens[3]{};
    screens[0].myNum = 0;
    screens[1].myNum = 1;
    screens[2].myNum = MAXSCREENS;
    ColormapRec maps[3]{};
    for (int i = 0; i < 3; ++i) maps[i].pScreen = &screens[i];
    ColormapPtr before[MAXSCREENS];
    // SetUp does not clear CachedMaps, so the other entries are compared with this snapshot and
    // not with null.
    std::copy(std::begin(CachedMaps), std::end(CachedMaps), before);

    em8to24InstallColormap(&maps[0]);
    em8to24InstallColormap(&maps[1]);
    em8to24InstallColormap(&maps[2]);
    EXPECT_EQ(CachedMaps[0], &maps[0]);
    EXPECT_EQ(CachedMaps[1], &maps[1]);
    // This map was never installed; uninstalling it still empties entry 1, which held maps[1],
    // because only the screen number counts.
    ColormapRec otherOnScreen1{};
    otherOnScreen1.pScreen = &screens[1];
    em8to24UninstallColormap(&otherOnScreen1);  // clears whatever the entry held
    em8to24UninstallColormap(&maps[2]);
    EXPECT_EQ(CachedMaps[0], &maps[0]);
    EXPECT_EQ(CachedMaps[1], nullptr);
    for (int s = 2; s < MAXSCREENS; ++s) EXPECT_EQ(CachedMaps[s], before[s]);
    // The maps live on this test's stack, so entry 0 must be emptied before they go out of scope
    // and leave a dangling pointer behind.
    em8to24UninstallColormap(&maps[0]);
}

// A screen that was never registered has no target: the siphons draw
// nothing there (but still count deferral and revalidate).
TEST_F(Registration, SiphonOnAnUnregisteredScreenDrawsNothing) {
    ScreenPtr pScreen = server::AddScreen({});
    // A region with null data is the single rectangle in its extents, here 4 × 4 pixels.
    RegionRec box{{0, 0, 4, 4}, nullptr};
    JournalScope recording;
    em8to24SiphonArea(&pScreen->root->drawable, &box);
    em8to24SiphonAreaSolid(&pScreen->root->drawable, &box, 1);
    recording.stop();
    // rfind from position 0 matches only a prefix, so other host calls may appear but none that
    // starts with "target.".
    for (const auto &e : observe::journal().entries())
        EXPECT_EQ(e.name.rfind("target.", 0), std::string::npos) << e.name;
    // SetUp does not reset this global, so it is cleared by hand to keep its value from the next
    // test.
    pLastMap = nullptr;
}

}  // namespace
}  // namespace em8::test
