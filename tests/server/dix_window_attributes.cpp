// Window records: creation and its validation, the optional record and its
// inheritance, InputOnly windows, a worked clip example, ClearArea and
// backing store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/server_fixture.h"

namespace {

using namespace em8;

// Rows are addressed with the frame buffer's devKind wherever a test touches memory; this width
// only bounds the pixel sets and places the boxes.
constexpr int kWidth = 100;
constexpr int kHeight = 80;

// A set of screen pixels, built from boxes added and taken away.
struct Pixels {
    // One flag per screen pixel in row order, so pixel (x, y) is at y * kWidth + x and every set
    // has the same size.
    std::vector<bool> on = std::vector<bool>(kWidth * kHeight, false);
    // Boxes are half open: {30, 20, 60, 50} sets x 30 to 59 and y 20 to 49. Parts off the screen
    // are cut away, which keeps the index in range and leaves them out of comparisons.
    Pixels &set(BoxRec b, bool value) {
        for (int y = std::max<int>(b.y1, 0); y < std::min<int>(b.y2, kHeight); ++y)
            for (int x = std::max<int>(b.x1, 0); x < std::min<int>(b.x2, kWidth); ++x) on[size_t(y) * kWidth + size_t(x)] = value;
        // Returning the set lets calls be chained. They apply from left to right, so a remove
        // after an add wins where the two overlap.
        return *this;
    }
    Pixels &add(BoxRec b) { return set(b, true); }
    Pixels &remove(BoxRec b) { return set(b, false); }
    // Two regions cut into different rectangles give equal sets if they cover the same pixels, so
    // tests don't depend on how a region is split up.
    static Pixels of(const RegionRec &reg) {
        Pixels p;
        for (int i = 0; i < REGION_NUM_RECTS(&reg); ++i) p.add(REGION_RECTS(&reg)[i]);
        return p;
    }
    bool operator==(const Pixels &) const = default;
};

// Hook calls, with their regions captured as pixel sets.
struct HookCall {
    std::string hook;
    WindowPtr win;
    // Taken while the hook runs, so the record stays valid whatever the caller does with the
    // region afterwards.
    Pixels region;
    // Stays -1 for a restore, whose hook is given no such argument.
    int what = -1;
    // Set by the restore hook alone, together with xorg and yorg; the paint hooks leave the
    // defaults.
    PixmapPtr backing = nullptr;
    int xorg = 0, yorg = 0;
};
// Global because the hook signatures have no argument for a context. It outlives each test, so
// SetUp empties it.
std::vector<HookCall> calls;

// Records the call but writes no pixel, so the frame buffer keeps what a test put there.
void recordBackground(WindowPtr w, RegionPtr r, int what) { calls.push_back({"background", w, Pixels::of(*r), what}); }
void recordBorder(WindowPtr w, RegionPtr r, int what) { calls.push_back({"border", w, Pixels::of(*r), what}); }
// Restores as the renderer does: backing pixel (x - xorg, y - yorg) to
// screen pixel (x, y).
void restoreIntoFrameBuffer(PixmapPtr b, RegionPtr r, int xorg, int yorg, WindowPtr w) {
    // The -1 fills the place of what, so that the backing pixmap and its origin land in the right
    // fields.
    calls.push_back({"restore", w, Pixels::of(*r), -1, b, xorg, yorg});
    PixmapPtr fb = server::FrameBuffer(w->drawable.pScreen);
    for (int i = 0; i < REGION_NUM_RECTS(r); ++i) {
        // The region is in screen coordinates. With xorg 21 and yorg 11, screen pixel (40, 25) is
        // read from backing pixel (19, 14). Nothing is clipped here, so the region has to lie
        // within both pixmaps, at one byte per pixel.
        const BoxRec &box = REGION_RECTS(r)[i];
        for (int y = box.y1; y < box.y2; ++y)
            for (int x = box.x1; x < box.x2; ++x)
                static_cast<uint8_t *>(fb->devPrivate)[y * fb->devKind + x] =
                    static_cast<uint8_t *>(b->devPrivate)[(y - yorg) * b->devKind + (x - xorg)];
    }
}

// Keeps the order of the calls. Tests use it where a request may also paint other windows, such as
// the root when something moves away.
std::vector<HookCall> callsFor(WindowPtr w) {
    std::vector<HookCall> out;
    for (const HookCall &c : calls)
        if (c.win == w) out.push_back(c);
    return out;
}

class WindowAttributes : public test::ServerFixture {
protected:
    server::ScreenConfig screenConfig() const override { return {kWidth, kHeight, kWidth + 12}; }
    // The base class goes first because the hooks are then written into screen. The list is
    // emptied after it, so calls are counted from the test body on.
    void SetUp() override {
        ServerFixture::SetUp();
        calls.clear();
        screen->PaintWindowBackground = recordBackground;
        screen->PaintWindowBorder = recordBorder;
        screen->RestoreAreas = restoreIntoFrameBuffer;
    }
    // The default background pixel makes the inside get painted as well as the border. A failed
    // creation is reported but still returns null, so tests that go on to use the window check it
    // with ASSERT.
    WindowPtr mapped(WindowPtr parent, int x, int y, int w, int h, int bw, const server::WindowAttributes &a = pixel(7),
                     int c_class = InputOutput) {
        WindowPtr win = server::CreateWindow(parent, x, y, w, h, bw, c_class, a);
        EXPECT_NE(win, nullptr);
        if (win) server::MapWindow(win);
        return win;
    }
    // Sets the background and leaves the other attributes at their defaults, so a test can add
    // just the one it is about.
    static server::WindowAttributes pixel(uint32_t p) {
        server::WindowAttributes a;
        a.backgroundPixel = p;
        return a;
    }
    // Gives a reference, so tests both write and read through it. The coordinates are those of the
    // screen, not of a window.
    uint8_t &fbPixel(int x, int y) {
        PixmapPtr fb = server::FrameBuffer(screen);
        return static_cast<uint8_t *>(fb->devPrivate)[y * fb->devKind + x];
    }
};

TEST_F(WindowAttributes, NewWindowRecord) {
    // The inside of top starts at (5 + 2, 6 + 2) = (7, 8), the point from which the child's
    // position is counted.
    WindowPtr top = mapped(screen->root, 5, 6, 40, 30, 2);
    // Drops what mapping top painted, so the check for no calls at the end speaks of the new
    // window alone.
    calls.clear();
    server::WindowAttributes attrs = pixel(9);
    attrs.backingStore = WhenMapped;
    WindowPtr w = server::CreateWindow(top, 3, 4, 10, 8, 1, InputOutput, attrs);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->drawable.type, DRAWABLE_WINDOW);
    EXPECT_EQ(w->drawable.c_class, InputOutput);
    EXPECT_EQ(w->drawable.depth, 8);
    EXPECT_EQ(w->drawable.pScreen, screen);
    // The inside origin in screen coordinates: parent inside + x + border.
    EXPECT_EQ(w->drawable.x, 5 + 2 + 3 + 1);
    EXPECT_EQ(w->drawable.y, 6 + 2 + 4 + 1);
    // Relative to the parent's inside, and with the window's own border added: 3 + 1 = 4 across
    // and 4 + 1 = 5 down.
    EXPECT_EQ(w->origin.x, 4);
    EXPECT_EQ(w->origin.y, 5);
    EXPECT_EQ(w->drawable.width, 10);
    EXPECT_EQ(w->borderWidth, 1);
    EXPECT_EQ(w->backgroundState, BackgroundPixel);
    EXPECT_EQ(w->backgroundPixel, 9u);
    EXPECT_EQ(w->backingStore, unsigned(WhenMapped));
    EXPECT_EQ(w->optional, nullptr);
    EXPECT_EQ(w->mapped, 0u);
    EXPECT_EQ(w->realized, 0u);
    EXPECT_FALSE(miRegionNotEmpty(&w->clipList));
    // A region with a null data pointer stands for one rectangle, its extents, so an empty one
    // needs a data block that counts zero.
    EXPECT_EQ(w->clipList.data->numRects, 0);
    EXPECT_EQ(w->parent, top);
    EXPECT_EQ(top->firstChild, w);
    EXPECT_EQ(LookupIDByType(w->drawable.id, RT_WINDOW), w);
    EXPECT_TRUE(calls.empty()) << "an unmapped window paints nothing";
}

TEST_F(WindowAttributes, BadCreateRequestsAreRefused) {
    // A valid window, needed as the parent both for the refused InputOutput child and for the
    // accepted InputOnly one.
    WindowPtr inputOnly = server::CreateWindow(screen->root, 0, 0, 10, 10, 0, InputOnly);
    ASSERT_NE(inputOnly, nullptr);
    PixmapPtr bitmap = makePixmap(4, 4, 1);
    server::WindowAttributes bitmapBackground;
    bitmapBackground.backgroundPixmap = bitmap;
    server::WindowAttributes badBacking;
    badBacking.backingStore = 3;
    // Each row breaks one rule and is otherwise valid, so a null result can be put down to that
    // rule. In "x plus border past 16 bits", 32000 and 1000 are each in range, but the inside
    // would start at 33000, past 32767.
    struct Case {
        const char *name;
        WindowPtr parent;
        int x, y, w, h, bw, c_class;
        server::WindowAttributes attrs;
    } cases[] = {
        {"zero width", screen->root, 0, 0, 0, 5, 0, InputOutput, {}},
        {"zero height", screen->root, 0, 0, 5, 0, 0, InputOutput, {}},
        {"width past 16 bits", screen->root, 0, 0, 65536, 5, 0, InputOutput, {}},
        {"negative border", screen->root, 0, 0, 5, 5, -1, InputOutput, {}},
        {"border past 32767", screen->root, 0, 0, 5, 5, 32768, InputOutput, {}},
        {"x past 16 bits", screen->root, 40000, 0, 5, 5, 0, InputOutput, {}},
        {"x plus border past 16 bits", screen->root, 32000, 0, 5, 5, 1000, InputOutput, {}},
        {"InputOnly with a border", screen->root, 0, 0, 5, 5, 1, InputOnly, {}},
        {"InputOutput under InputOnly", inputOnly, 0, 0, 5, 5, 0, InputOutput, {}},
        {"unknown class", screen->root, 0, 0, 5, 5, 0, 7, {}},
        {"unknown backing store", screen->root, 0, 0, 5, 5, 0, InputOutput, badBacking},
        {"depth-1 background", screen->root, 0, 0, 5, 5, 0, InputOutput, bitmapBackground},
        {"no parent", nullptr, 0, 0, 5, 5, 0, InputOutput, {}},
    };
    // The row's name is printed on failure, as the line number is the same for all rows.
    for (const Case &c : cases)
        EXPECT_EQ(server::CreateWindow(c.parent, c.x, c.y, c.w, c.h, c.bw, c.c_class, c.attrs), nullptr) << c.name;
    // The outermost accepted values: both ends of the signed 16-bit range for the position and the
    // largest unsigned 16-bit width. One step further in width is refused above.
    EXPECT_NE(server::CreateWindow(screen->root, -32768, 32767, 65535, 1, 0, InputOutput), nullptr);
    // The same parent takes an InputOnly child, so the refusal in the table comes from the child's
    // class.
    EXPECT_NE(server::CreateWindow(inputOnly, 0, 0, 5, 5, 0, InputOnly), nullptr);
    server::DestroyPixmap(bitmap);
}

// The colormap of a window is that of the nearest ancestor (or itself)
// with an optional record.
TEST_F(WindowAttributes, OptionalRecordsAreInheritedFromTheNearestAncestor) {
    server::WindowAttributes own;
    own.colormap = 0x1234;
    server::WindowAttributes none;
    // An explicit zero differs from giving no colormap: d gets a record holding 0 and no longer
    // inherits from a.
    none.colormap = 0;
    WindowPtr a = server::CreateWindow(screen->root, 0, 0, 50, 50, 0, InputOutput, own);
    WindowPtr b = server::CreateWindow(a, 0, 0, 40, 40, 0, InputOutput);
    WindowPtr c = server::CreateWindow(b, 0, 0, 30, 30, 0, InputOutput);
    WindowPtr d = server::CreateWindow(c, 0, 0, 20, 20, 0, InputOutput, none);
    WindowPtr e = server::CreateWindow(screen->root, 0, 0, 20, 20, 0, InputOnly);
    ASSERT_TRUE(a && b && c && d && e);
    ASSERT_NE(screen->root->optional, nullptr);
    EXPECT_EQ(screen->root->optional->colormap, screen->defColormap);

    // The holder is the window where the search should stop. From c it passes b, which has no
    // record, and ends at a; from d it ends at once; from e it reaches the root.
    struct Case {
        WindowPtr win, holder;
        XID colormap;
    } cases[] = {{screen->root, screen->root, screen->defColormap}, {a, a, 0x1234}, {b, a, 0x1234},
                 {c, a, 0x1234}, {d, d, 0}, {e, screen->root, screen->defColormap}};
    for (const Case &k : cases) {
        WindowPtr found = FindWindowWithOptional(k.win);
        EXPECT_EQ(found, k.holder);
        ASSERT_NE(found->optional, nullptr);
        EXPECT_EQ(found->optional->colormap, k.colormap);
    }
    EXPECT_EQ(b->optional, nullptr) << "no record of its own unless a colormap was given";

    // A colormap change renews the serial numbers of the windows that now
    // show through it, and only theirs.
    const uint32_t serialB = b->drawable.serialNumber, serialC = c->drawable.serialNumber,
                   serialD = d->drawable.serialNumber, serialA = a->drawable.serialNumber;
    // Gives b a record of its own, which cuts c off from a's. The window d is shielded by its own
    // record and a lies above the change, so both keep their serial numbers.
    server::SetWindowColormap(b, 0x99);
    EXPECT_NE(b->drawable.serialNumber, serialB);
    EXPECT_NE(c->drawable.serialNumber, serialC);
    EXPECT_EQ(d->drawable.serialNumber, serialD) << "d keeps its own colormap";
    EXPECT_EQ(a->drawable.serialNumber, serialA);
    EXPECT_EQ(FindWindowWithOptional(c), b);
    EXPECT_EQ(b->optional->colormap, 0x99u);
    EXPECT_EQ(a->optional->colormap, 0x1234u);
    // The new record must carry over the visual that b had inherited; only the colormap was asked
    // to change.
    EXPECT_EQ(b->optional->visual, screen->root->optional->visual);

    // Started only now, so the lookups made above are not in the journal and the single call below
    // is its only entry.
    startJournal();
    WindowPtr found = FindWindowWithOptional(c);
    ASSERT_EQ(journal().entries().size(), 1u);
    const observe::Entry &entry = journal().entries()[0];
    EXPECT_EQ(entry.name, "FindWindowWithOptional");
    // The journal holds pointers as integers, both for the argument and for the result.
    EXPECT_EQ(entry.args, std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(c)});
    EXPECT_EQ(entry.result, reinterpret_cast<std::intptr_t>(found));
}

// A window covered by a sibling above it and holding a child: its clip list
// is its inside less both; an InputOnly window on top clips nothing.
TEST_F(WindowAttributes, ClipListWithOverlappingSiblingAndChild) {
    WindowPtr a = mapped(screen->root, 10, 10, 40, 30, 2);      // inside (12,12)-(52,42)
    WindowPtr child = mapped(a, 5, 5, 10, 10, 1);               // border (17,17)-(29,29)
    WindowPtr above = mapped(screen->root, 30, 20, 30, 30, 0);  // (30,20)-(60,50)
    WindowPtr below = server::CreateWindow(screen->root, 0, 0, 80, 60, 0, InputOutput);
    server::MapWindow(below);
    // Mapping left this window on top of its siblings, where it would have covered a. Lowering
    // puts it under all of them, so it is the one that gets clipped.
    server::LowerWindow(below);
    WindowPtr input = mapped(screen->root, 0, 0, kWidth, kHeight, 0, {}, InputOnly);
    ASSERT_TRUE(a && child && above && input);
    EXPECT_EQ(input->drawable.type, UNDRAWABLE_WINDOW);

    // A child takes its border away from the parent too: its outer box starts at 12 + 5 = 17 and
    // is 10 + 2 * 1 = 12 wide, so it ends at 29.
    EXPECT_TRUE(Pixels::of(a->clipList) == Pixels().add({12, 12, 52, 42}).remove({30, 20, 60, 50}).remove({17, 17, 29, 29}));
    // The border clip counts the border and is not reduced by children, so only the sibling above
    // is taken from the outer box.
    EXPECT_TRUE(Pixels::of(a->borderClip) == Pixels().add({10, 10, 54, 44}).remove({30, 20, 60, 50}));
    // The child ends at x = 29 and the sibling starts at x = 30, so its inside is whole.
    EXPECT_TRUE(Pixels::of(child->clipList) == Pixels().add({18, 18, 28, 28}));
    EXPECT_TRUE(Pixels::of(below->clipList) ==
                Pixels().add({0, 0, 80, 60}).remove({10, 10, 54, 44}).remove({30, 20, 60, 50}));
    // The InputOnly window still has a clip list of its own, although it takes nothing from the
    // others.
    EXPECT_TRUE(Pixels::of(input->clipList) == Pixels().add({0, 0, kWidth, kHeight}));
    // The box of below, (0,0)-(80,60), already contains both a and above, so its removal alone
    // decides the result.
    EXPECT_TRUE(Pixels::of(screen->root->clipList) ==
                Pixels().add({0, 0, kWidth, kHeight}).remove({0, 0, 80, 60}).remove({30, 20, 60, 50}));

    // Unmapping the parent unrealizes the child too.
    server::UnmapWindow(a);
    EXPECT_EQ(child->realized, 0u);
    // The child's own map state survives; only realized depends on the ancestors.
    EXPECT_EQ(child->mapped, 1u);
    EXPECT_FALSE(miRegionNotEmpty(&child->clipList));
    EXPECT_FALSE(miRegionNotEmpty(&a->borderClip));
}

TEST_F(WindowAttributes, MappingPaintsBorderThenBackgroundOfTheVisiblePart) {
    WindowPtr above = mapped(screen->root, 30, 0, 20, 20, 0);
    calls.clear();
    server::WindowAttributes attrs = pixel(3);
    WindowPtr w = server::CreateWindow(screen->root, 20, 5, 20, 10, 2, InputOutput, attrs);
    // Restacking comes before mapping, so that w is already partly hidden when it is first
    // painted. It paints nothing itself, since w is still unmapped, and the count below relies on
    // that.
    server::RaiseWindow(above);  // w was created on top; put it below
    server::MapWindow(w);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].hook, "border");
    EXPECT_EQ(calls[0].what, PW_BORDER);
    // The outer box is 20 + 2 * 2 = 24 by 14. Taking out the inside leaves a ring, of which the
    // part from x = 30 on lies under the other window.
    EXPECT_TRUE(calls[0].region == Pixels().add({20, 5, 44, 19}).remove({22, 7, 42, 17}).remove({30, 0, 50, 20}));
    EXPECT_EQ(calls[1].hook, "background");
    EXPECT_EQ(calls[1].what, PW_BACKGROUND);
    EXPECT_TRUE(calls[1].region == Pixels().add({22, 7, 30, 17}));

    // Background None: the border is painted, the inside is not.
    calls.clear();
    WindowPtr hollow = mapped(screen->root, 60, 40, 10, 10, 1, {});
    ASSERT_EQ(callsFor(hollow).size(), 1u);
    EXPECT_EQ(callsFor(hollow)[0].hook, "border");
}

TEST_F(WindowAttributes, ClearAreaPaintsTheVisiblePartOfTheRectangle) {
    WindowPtr w = mapped(screen->root, 10, 10, 30, 20, 1);  // inside (11,11)-(41,31)
    mapped(screen->root, 30, 0, 30, 15, 0);                 // covers (30,0)-(60,15)
    // Positions count from the inside origin (11, 11), so (2, 3) with size 5 by 4 gives
    // (13,14)-(18,18). A zero width or height reaches to the far edge. The last row starts at
    // screen x = 51, past the edge at 41, and leaves nothing.
    struct Case {
        int x, y, width, height;
        Pixels want;
    } cases[] = {
        {2, 3, 5, 4, Pixels().add({13, 14, 18, 18})},
        {15, 0, 0, 0, Pixels().add({26, 11, 41, 31}).remove({30, 0, 60, 15})},  // to the edges
        {-5, -5, 10, 10, Pixels().add({11, 11, 16, 16})},
        {25, 15, 100, 100, Pixels().add({36, 26, 41, 31})},
        {40, 0, 5, 5, Pixels()},
    };
    for (const Case &c : cases) {
        calls.clear();
        server::ClearArea(w, c.x, c.y, c.width, c.height);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // With nothing visible to paint, the hook must not be called at all, not even with an
        // empty region.
        if (c.want == Pixels()) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].hook, "background");
        EXPECT_TRUE(calls[0].region == c.want);
    }
    // Empty attributes switch the background to None. The list is cleared after this, so only
    // ClearArea is judged.
    server::SetWindowBackground(w, {});
    calls.clear();
    server::ClearArea(w, 0, 0, 0, 0);
    EXPECT_TRUE(calls.empty()) << "background None paints nothing";
}

TEST_F(WindowAttributes, BackgroundPixmapsAreReferencedWhileHeld) {
    PixmapPtr tile = makePixmap(8, 8);
    server::WindowAttributes attrs;
    attrs.backgroundPixmap = tile;
    attrs.borderPixmap = tile;
    WindowPtr w = server::CreateWindow(screen->root, 0, 0, 10, 10, 1, InputOutput, attrs);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->backgroundState, BackgroundPixmap);
    EXPECT_EQ(w->borderIsPixel, 0u);
    // One reference belongs to the test, one to the background and one to the border, though all
    // three are to the same pixmap.
    EXPECT_EQ(tile->refcnt, 3);
    // Replacing the background gives back its reference. The border still holds one, so the count
    // goes from 3 to 2.
    server::SetWindowBackground(w, pixel(4));
    EXPECT_EQ(tile->refcnt, 2);
    EXPECT_EQ(w->backgroundPixmap, nullptr);
    server::DestroyWindow(w);
    EXPECT_EQ(tile->refcnt, 1);
    // Gives up the test's own reference, the last one left.
    server::DestroyPixmap(tile);
}

// Saved contents come back where they were when the window is uncovered,
// through the restore hook instead of the background.
TEST_F(WindowAttributes, BackingStoreRestoresUncoveredContents) {
    server::WindowAttributes attrs = pixel(5);
    attrs.backingStore = WhenMapped;
    WindowPtr w = mapped(screen->root, 20, 10, 30, 20, 1, attrs);  // inside (21,11)-(51,31)
    WindowPtr cover = mapped(screen->root, 40, 25, 30, 30, 0);     // (40,25)-(70,55)
    // Written straight to memory, also under the cover, so that a save that ignored clipping would
    // be noticed.
    for (int y = 11; y < 31; ++y)
        for (int x = 21; x < 51; ++x) fbPixel(x, y) = static_cast<uint8_t>(x * 7 + y);
    server::SaveToBacking(w);
    ASSERT_NE(w->backingPixmap, nullptr);
    EXPECT_EQ(w->backingPixmap->drawable.width, 30);
    EXPECT_EQ(w->backingPixmap->drawable.depth, 8);
    PixmapPtr b = w->backingPixmap;
    // Takes backing coordinates, where (0, 0) is the window's inside origin, screen pixel (21,
    // 11).
    auto saved = [&](int x, int y) { return static_cast<uint8_t *>(b->devPrivate)[y * b->devKind + x]; };
    EXPECT_EQ(saved(0, 0), uint8_t(21 * 7 + 11));
    // 50 * 7 + 11 = 361, which is stored in a byte as 105.
    EXPECT_EQ(saved(29, 0), uint8_t(50 * 7 + 11));
    // Backing pixel (29, 19) is screen pixel (50, 30), under the cover. The frame buffer holds 380
    // - 256 = 124 there, so a zero shows that it was not copied.
    EXPECT_EQ(saved(29, 19), 0) << "a covered pixel is not saved";

    // Lose the visible contents, then uncover by moving the cover away.
    for (int y = 11; y < 31; ++y)
        for (int x = 21; x < 51; ++x) fbPixel(x, y) = 0;
    calls.clear();
    // The new place is clear of w, so everything the cover hid of it is exposed at once.
    server::MoveWindow(cover, 80, 60);
    std::vector<HookCall> forW = callsFor(w);
    // The cover also hid part of the right and bottom border, so the border is painted as well.
    // Borders are not in the backing pixmap, which is only as large as the inside.
    ASSERT_EQ(forW.size(), 2u);
    EXPECT_EQ(forW[0].hook, "border");
    EXPECT_EQ(forW[1].hook, "restore");
    EXPECT_EQ(forW[1].backing, b);
    EXPECT_EQ(forW[1].xorg, 21);
    EXPECT_EQ(forW[1].yorg, 11);
    EXPECT_TRUE(forW[1].region == Pixels().add({40, 25, 51, 31}));
    // The recording border hook writes no pixels, so a change inside the window can only come from
    // the restore.
    for (int y = 11; y < 31; ++y)
        for (int x = 21; x < 51; ++x)
            if (x < 40 || y < 25) {
                EXPECT_EQ(fbPixel(x, y), 0) << x << "," << y << " was not exposed";
            } else {
                EXPECT_EQ(fbPixel(x, y), saved(x - 21, y - 11)) << x << "," << y;
            }

    calls.clear();
    // The rectangle is in window coordinates: it covers (46,26)-(56,36) on the screen and is cut
    // to the inside, which ends at (51,31).
    server::RestoreFromBacking(w, 25, 15, 10, 10);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].hook, "restore");
    EXPECT_TRUE(calls[0].region == Pixels().add({46, 26, 51, 31}));
}

// After a resize the backing pixmap is smaller than the window: only what
// it holds is restored, the rest gets the background.
TEST_F(WindowAttributes, BackingStoreNeverRestoresBeyondThePixmap) {
    server::WindowAttributes attrs = pixel(5);
    attrs.backingStore = Always;
    WindowPtr w = mapped(screen->root, 0, 0, 20, 10, 0, attrs);
    // Fixes the pixmap at the present size of 20 by 10; the resize below does not enlarge it.
    server::SaveToBacking(w);
    calls.clear();
    server::ResizeWindow(w, 30, 15);
    std::vector<HookCall> forW = callsFor(w);
    // Without a border there are just two calls, and their regions together cover the new 30 by 15
    // inside without overlapping.
    ASSERT_EQ(forW.size(), 2u);
    EXPECT_EQ(forW[0].hook, "restore");
    EXPECT_TRUE(forW[0].region == Pixels().add({0, 0, 20, 10}));
    EXPECT_EQ(forW[1].hook, "background");
    EXPECT_TRUE(forW[1].region == Pixels().add({0, 0, 30, 15}).remove({0, 0, 20, 10}));
    calls.clear();
    // All zeros ask for the whole window, yet only the part held by the pixmap is restored, and
    // here the rest is not painted.
    server::RestoreFromBacking(w, 0, 0, 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].region == Pixels().add({0, 0, 20, 10}));
}

}  // namespace
