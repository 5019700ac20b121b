// When the translation table is validated and rebuilt: the drawables that
// leave it alone, the revalidation rule, colormap stores and frees, and
// the colormap hooks.
#include <gtest/gtest.h>

#include <functional>

#include "support/module_fixture.h"

namespace em8::test {
namespace {

// Exercises when em8to24LookupColor keeps the translation table and when it rebuilds it. The tests
// work on the shared state directly: lookup holds the words, pLastMap the colormap they were built
// from, and lastDrawableSerial the drawable last validated. Typically one lookup settles that
// state, then a test plants a marker word or changes the colormap, and the next lookup shows
// whether the table was rebuilt. The marker has to be planted after the settling lookup, since a
// build would overwrite it. The journal shows how far validation went.
constexpr uint32_t kMarked = 0x00c0ffeeu;

class ColormapValidation : public ModuleFixture {
protected:
    // A writable server colormap whose cell i holds (i, 255 - i, 0x80) in
    // the high bytes, scaled by tint.
    ColormapPtr writableColormap(uint16_t tint) {
        ColormapPtr pmap =
            server::CreateColormap(screen(), server::FindVisual(screen(), PseudoColor), true);
        EXPECT_NE(pmap, nullptr);
        std::vector<xColorItem> items;
        // Red rises and green falls with the index, so a word taken from the wrong cell is
        // noticed; tint fills blue and tells one colormap from another.
        for (uint32_t i = 0; i < 256; ++i)
            items.push_back({i, static_cast<uint16_t>(i << 8), static_cast<uint16_t>((255 - i) << 8),
                             tint, DoRed | DoGreen | DoBlue, 0});
        EXPECT_TRUE(server::StoreColors(pmap, items));
        return pmap;
    }
    // Expected word for a cell of writableColormap, with red in the low byte. Pixel 0x21 with tint
    // 0x4000 has red 0x2100, green 0xde00 and blue 0x4000, which gives 0x0040de21.
    static uint32_t colourOf(uint32_t pixel, uint16_t tint) {
        return targetWord(static_cast<uint16_t>(pixel << 8), static_cast<uint16_t>((255 - pixel) << 8),
                          tint);
    }
    uint32_t lookupFor(WindowPtr pWin, uint32_t pixel) {
        return em8to24LookupColor(&pWin->drawable, nullptr, pixel);
    }
};

// Each of these leaves the table and both marks as they were, and is
// validated again on every use.
TEST_F(ColormapValidation, DrawablesWithoutAColormapChangeNothing) {
    struct Case {
        const char *name;
        std::function<DrawablePtr()> make;
        std::size_t lookupsPerUse;
    };
    HandColormap cmap(screen(), PseudoColor, 256);
    const std::vector<Case> cases{
        {"pixmap", [&] { return &server::CreatePixmap(screen(), 4, 4, 8)->drawable; }, 0},
        {"input-only window",
         [&] {
             return &server::CreateWindow(root(), 0, 0, 4, 4, 0, InputOnly)->drawable;
         },
         0},
        {"drawable window of class InputOnly",
         [&] {
             WindowPtr pWin = mappedWindow(0, 0, 4, 4, cmap.id());
             // The window keeps its colormap id, so the class alone has to stop validation before
             // the resource lookup.
             pWin->drawable.c_class = InputOnly;
             return &pWin->drawable;
         },
         0},
        {"colormap None", [&] { return &mappedWindow(0, 0, 4, 4, XID{0})->drawable; }, 0},
        {"colormap id not found", [&] { return &mappedWindow(0, 0, 4, 4, cmap.id())->drawable; },
         1},
    };
    for (const Case &c : cases) {
        DrawablePtr pDraw = c.make();
        ASSERT_NE(pDraw, nullptr) << c.name;
        // The one case that reaches the resource lookup finds nothing.
        if (c.lookupsPerUse != 0) observe::faults().lookupID.arm(-1);
        // Distinct words in all 256 entries expose a stray write; entry 7 holds 7 * 3 + 1 = 22,
        // the answer expected below.
        for (uint32_t i = 0; i < 256; ++i) lookup[i] = i * 3 + 1;
        ColormapRec other{};
        pLastMap = &other;
        // A serial that differs from the drawable's rules out the shortcut for a drawable already
        // validated, so both uses go through validation.
        lastDrawableSerial = pDraw->serialNumber + 1;
        JournalScope recording;
        EXPECT_EQ(em8to24LookupColor(pDraw, nullptr, 7), 22u) << c.name;
        EXPECT_EQ(em8to24LookupColor(pDraw, nullptr, 7), 22u) << c.name;
        recording.stop();
        EXPECT_EQ(pLastMap, &other) << c.name;
        EXPECT_EQ(lastDrawableSerial, pDraw->serialNumber + 1) << c.name;
        for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(lookup[i], i * 3 + 1) << c.name;
        EXPECT_EQ(journalCount("LookupIDByType"), 2 * c.lookupsPerUse) << c.name;
        observe::faults().disarmAll();
        // The local colormap record ends with this iteration, so the mark must not keep pointing
        // at it.
        pLastMap = nullptr;
    }
}

TEST_F(ColormapValidation, LookupBeforeAnyBuildAnswersTheTableAsItIs) {
    // The fixture leaves no colormap claimed; the pixmap finds none.
    PixmapPtr pPix = server::CreatePixmap(screen(), 2, 2, 8);
    // The low byte of a pixel selects the entry, so 0x1234 reads entry 0x34.
    lookup[0x34] = 0x123456u;
    EXPECT_EQ(em8to24LookupColor(&pPix->drawable, nullptr, 0x1234), 0x123456u);
}

TEST_F(ColormapValidation, WindowWithoutAttributesUsesTheNearestAncestorsColormap) {
    ColormapPtr pmap = writableColormap(0x4000);
    WindowPtr parent = mappedWindow(0, 0, 40, 40, pmap->mid);
    server::WindowAttributes inherit;
    inherit.backgroundPixel = 0;
    WindowPtr child = server::CreateWindow(parent, 1, 1, 20, 20, 0, InputOutput, inherit);
    WindowPtr grandchild = server::CreateWindow(child, 1, 1, 10, 10, 0, InputOutput, inherit);
    server::MapWindow(child);
    server::MapWindow(grandchild);
    ASSERT_EQ(grandchild->optional, nullptr);
    pLastMap = nullptr;  // mapping painted, and so validated, already
    JournalScope recording;
    EXPECT_EQ(lookupFor(grandchild, 0x21), colourOf(0x21, 0x4000));
    auto finds = journalEntries({"FindWindowWithOptional"});
    // One search covers both levels: it starts at the grandchild, passes the child and ends at the
    // parent, which was given the colormap id.
    ASSERT_EQ(finds.size(), 1u);
    EXPECT_EQ(finds[0].args.at(0), asArg(grandchild));
    EXPECT_EQ(finds[0].result, asArg(parent));
    EXPECT_EQ(pLastMap, pmap);
}

TEST_F(ColormapValidation, SameWindowAgainNeedsNoValidation) {
    ColormapPtr pmap = writableColormap(0x1000);
    WindowPtr pWin = mappedWindow(0, 0, 10, 10, pmap->mid);
    // Leaves both marks matching the window, so the next lookup has nothing to check.
    lookupFor(pWin, 0);
    JournalScope recording;
    EXPECT_EQ(lookupFor(pWin, 0x0155), colourOf(0x55, 0x1000));  // only the low byte counts
    EXPECT_EQ(journalNames({"LookupIDByType", "FindWindowWithOptional"}).size(), 0u);
}

TEST_F(ColormapValidation, SecondWindowOfTheSameColormapConfirmsWithoutRebuilding) {
    ColormapPtr pmap = writableColormap(0x2000);
    WindowPtr first = mappedWindow(0, 0, 10, 10, pmap->mid);
    WindowPtr second = mappedWindow(20, 0, 10, 10, pmap->mid);
    // With equal serials the second lookup could skip validation, and the surviving marker would
    // say nothing about confirming a colormap.
    ASSERT_NE(first->drawable.serialNumber, second->drawable.serialNumber);
    lookupFor(first, 0);
    lookup[9] = kMarked;  // a rebuild would overwrite it
    JournalScope recording;
    EXPECT_EQ(lookupFor(second, 9), kMarked);
    EXPECT_EQ(journalCount("LookupIDByType"), 1u);
    EXPECT_EQ(lastDrawableSerial, second->drawable.serialNumber);
    EXPECT_EQ(pLastMap, pmap);
}

TEST_F(ColormapValidation, StoreIntoTheTablesColormapForcesExactlyOneRebuild) {
    ColormapPtr pmap = writableColormap(0x3000);
    ColormapPtr elsewhere = writableColormap(0x3000);
    WindowPtr pWin = mappedWindow(0, 0, 10, 10, pmap->mid);
    lookupFor(pWin, 0);
    const uint32_t serial = lastDrawableSerial;

    // A store into another colormap withdraws nothing.
    const xColorItem other{9, 0, 0, 0, DoRed | DoGreen | DoBlue, 0};
    ASSERT_TRUE(server::StoreColors(elsewhere, {&other, 1}));
    EXPECT_EQ(pLastMap, pmap);

    const xColorItem item{9, 0xff00, 0x0000, 0x0000, DoRed | DoGreen | DoBlue, 0};
    // Entry 10 is not the cell being stored, so its return to the colormap's colour shows a
    // rebuild of the table and not a patch of cell 9.
    lookup[10] = kMarked;
    ASSERT_TRUE(server::StoreColors(pmap, {&item, 1}));
    EXPECT_EQ(pLastMap, nullptr);
    // The serial still matches the window after the store, so the null pLastMap alone has to force
    // the next validation.
    EXPECT_EQ(lastDrawableSerial, serial);
    EXPECT_EQ(lookup[10], kMarked) << "the store itself does not touch the table";

    JournalScope recording;
    EXPECT_EQ(lookupFor(pWin, 9), 0x0000ffu);
    EXPECT_EQ(lookupFor(pWin, 10), colourOf(10, 0x3000));
    // Two lookups but one resource lookup: the first rebuilds and sets pLastMap again, the second
    // finds both marks in place.
    EXPECT_EQ(journalCount("LookupIDByType"), 1u);
    EXPECT_EQ(pLastMap, pmap);
}

// A freed colormap is withdrawn first, so one later allocated at the same
// address is built afresh, even for a window whose serial number did not
// change.
TEST_F(ColormapValidation, FreedColormapIsNeverTakenForTheCachedOne) {
    ColormapPtr first = writableColormap(0x5000);
    WindowPtr pWin = mappedWindow(0, 0, 10, 10, first->mid);
    EXPECT_EQ(lookupFor(pWin, 3), colourOf(3, 0x5000));
    JournalScope recording;
    server::FreeColormap(first);
    recording.stop();
    EXPECT_EQ(pLastMap, nullptr);

    ColormapPtr second = writableColormap(0x6000);
    server::SetWindowColormap(pWin, second->mid);
    // A table kept from the first colormap would answer 0x0050fc03 here; the rebuilt one answers
    // 0x0060fc03.
    EXPECT_EQ(lookupFor(pWin, 3), colourOf(3, 0x6000));
    EXPECT_EQ(pLastMap, second);
}

TEST_F(ColormapValidation, LookupRevalidatesWhileTranslationIsDeferred) {
    ColormapPtr pmap = writableColormap(0x7000);
    WindowPtr pWin = mappedWindow(0, 0, 10, 10, pmap->mid);
    em8to24Defer = 1;
    EXPECT_EQ(lookupFor(pWin, 77), colourOf(77, 0x7000));
    EXPECT_EQ(pLastMap, pmap);
    // Deferral does not hold back a lookup: the window is validated at once and the counter stays
    // at 0.
    EXPECT_EQ(em8to24DeferCnt, 0);
}

TEST_F(ColormapValidation, InstallAndUninstallLeaveTheTableAlone) {
    ColormapPtr pmap = writableColormap(0x0800);
    WindowPtr pWin = mappedWindow(0, 0, 10, 10, pmap->mid);
    lookupFor(pWin, 0);
    const uint32_t serial = lastDrawableSerial;
    lookup[1] = kMarked;
    em8to24InstallColormap(pmap);
    em8to24UninstallColormap(pmap);
    // A second uninstall, with no install to match it, must not withdraw the table's colormap
    // either.
    em8to24UninstallColormap(pmap);
    EXPECT_EQ(pLastMap, pmap);
    EXPECT_EQ(lastDrawableSerial, serial);
    EXPECT_EQ(lookup[1], kMarked);
}

}  // namespace
}  // namespace em8::test
