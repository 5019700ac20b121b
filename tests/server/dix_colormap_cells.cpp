// Visuals and colormaps: the built-in visuals, added visuals, the cells of
// each class read back through an independent reading of the records,
// sharing of read-only components, writable cells and stores, and the
// hooks of installing and freeing.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "support/server_fixture.h"

namespace {

using namespace em8;

// Tests colormaps by asking the server for cells and then reading the colormap's records directly,
// so that an answer is held against what the cells contain and not against another server call.
// colourOf does that reading, and pixelsOf and distance2 let a test search a whole map for the
// nearest colour. The fixture replaces the screen's store, install and uninstall hooks with ones
// that write to a shared log, emptied in SetUp, from which tests read both the calls and their
// order.
struct Rgb {
    uint16_t r, g, b;
    bool operator==(const Rgb &) const = default;
};

// What a pixel of the colormap stands for, read from the records alone:
// indexed classes keep all three components in red[pixel] (shared or
// local); decomposed classes take each from its channel's field.
Rgb colourOf(ColormapPtr pmap, uint32_t pixel) {
    const VisualRec &v = *pmap->pVisual;
    if (pmap->c_class == TrueColor || pmap->c_class == DirectColor) {
        // With the built-in masks 0x07, 0x38 and 0xc0, pixel 0x9a splits into red 2, green 0x18 >>
        // 3 = 3 and blue 0x80 >> 6 = 2, each an index into its own channel's array.
        auto field = [&](uint32_t mask, int offset) { return (pixel & mask) >> offset; };
        return {pmap->red[field(v.redMask, v.offsetRed)].co.local.red,
                pmap->green[field(v.greenMask, v.offsetGreen)].co.local.green,
                pmap->blue[field(v.blueMask, v.offsetBlue)].co.local.blue};
    }
    const Entry &e = pmap->red[pixel];
    // fShared tells which member of co is in use: pointers to counted component records, or the
    // values held in the cell itself.
    if (e.fShared) return {e.co.shco.red->color, e.co.shco.green->color, e.co.shco.blue->color};
    return {e.co.local.red, e.co.local.green, e.co.local.blue};
}

// Every pixel value a visual of 8 planes can form.
std::vector<uint32_t> pixelsOf(ColormapPtr pmap) {
    std::vector<uint32_t> out;
    // For decomposed classes ColormapEntries counts the cells of one channel, not the pixels, so
    // the pixels are found by trying all 8-bit values and dropping those with bits outside the
    // masks. The built-in masks cover all 8 bits, which gives 256. In both branches the pixels
    // come out in rising order, so back() is the highest.
    const VisualRec &v = *pmap->pVisual;
    if (pmap->c_class == TrueColor || pmap->c_class == DirectColor) {
        for (uint32_t p = 0; p < 256; ++p)
            if ((p & ~(v.redMask | v.greenMask | v.blueMask)) == 0) out.push_back(p);
    } else {
        for (uint32_t p = 0; p < uint32_t(v.ColormapEntries); ++p) out.push_back(p);
    }
    return out;
}

// The squared distance in colour space, enough for comparing and free of rounding. The largest sum
// is 3 * 65535 * 65535, about 12.9e9, which takes a 64-bit long.
long distance2(Rgb a, Rgb b) {
    auto d = [](long x, long y) { return (x - y) * (x - y); };
    return d(a.r, b.r) + d(a.g, b.g) + d(a.b, b.b);
}

// At file level because the hooks are plain functions; SetUp empties both, and tests clear the log
// again before a step they want to see alone.
std::vector<std::string> hookLog;
std::vector<xColorItem> storedItems;
// A null defs is logged as such, since that is how the hook hears of a colormap being freed;
// storedItems then keeps the last real list. The items are copied because the array belongs to the
// caller.
void logStore(ColormapPtr pmap, int n, xColorItem *defs) {
    hookLog.push_back("store " + std::to_string(pmap->mid) + " " + std::to_string(n) + (defs ? "" : " null"));
    if (defs) storedItems.assign(defs, defs + n);
}
void logInstall(ColormapPtr pmap) { hookLog.push_back("install " + std::to_string(pmap->mid)); }
void logUninstall(ColormapPtr pmap) { hookLog.push_back("uninstall " + std::to_string(pmap->mid)); }

class Colormaps : public test::ServerFixture {
protected:
    // The hooks go in after the base has made the screen and its default colormap, so nothing from
    // that stage reaches the log. They do not pass the call on to the hooks they replace.
    void SetUp() override {
        ServerFixture::SetUp();
        hookLog.clear();
        storedItems.clear();
        screen->StoreColors = logStore;
        screen->InstallColormap = logInstall;
        screen->UninstallColormap = logUninstall;
    }
    // With allocAll every cell starts out writable and taken. The check is an EXPECT because a
    // fatal assertion cannot be used in a function that returns a value.
    ColormapPtr make(int c_class, bool allocAll = false) {
        ColormapPtr pmap = server::CreateColormap(screen, server::FindVisual(screen, c_class), allocAll);
        EXPECT_NE(pmap, nullptr);
        return pmap;
    }
    static std::string id(ColormapPtr pmap) { return std::to_string(pmap->mid); }
};

TEST_F(Colormaps, BuiltinVisuals) {
    ASSERT_EQ(screen->numVisuals, 6);
    // For the decomposed classes the entries are per channel: 3 bits of red or green give 8. Blue
    // has the 2 bits left of the 8 planes, hence 4 usable values, but the count follows the widest
    // channel. Each offset is the position of its mask's lowest bit, so 0x38 goes with 3.
    struct Case {
        int c_class, entries;
        uint32_t red, green, blue;
        int offRed, offGreen, offBlue;
    } cases[] = {
        {StaticGray, 256, 0, 0, 0, 0, 0, 0},         {GrayScale, 256, 0, 0, 0, 0, 0, 0},
        {StaticColor, 256, 0, 0, 0, 0, 0, 0},        {PseudoColor, 256, 0, 0, 0, 0, 0, 0},
        {TrueColor, 8, 0x07, 0x38, 0xc0, 0, 3, 6}, {DirectColor, 8, 0x07, 0x38, 0xc0, 0, 3, 6},
    };
    // A set drops duplicates, so a size of six at the end means that no two visuals share an id.
    std::set<XID> vids;
    for (const Case &c : cases) {
        VisualPtr v = server::FindVisual(screen, c.c_class);
        ASSERT_NE(v, nullptr) << c.c_class;
        EXPECT_EQ(v->c_class, c.c_class);
        EXPECT_EQ(v->ColormapEntries, c.entries);
        EXPECT_EQ(v->bitsPerRGBValue, 8);
        EXPECT_EQ(v->nplanes, 8);
        EXPECT_EQ(v->redMask, c.red);
        EXPECT_EQ(v->greenMask, c.green);
        EXPECT_EQ(v->blueMask, c.blue);
        EXPECT_EQ(v->offsetRed, c.offRed);
        EXPECT_EQ(v->offsetGreen, c.offGreen);
        EXPECT_EQ(v->offsetBlue, c.offBlue);
        EXPECT_NE(v->vid, 0u);
        vids.insert(v->vid);
    }
    EXPECT_EQ(vids.size(), 6u);

    // The default colormap: PseudoColor, registered, named by the root.
    auto *def = static_cast<ColormapPtr>(LookupIDByType(screen->defColormap, RT_COLORMAP));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->c_class, PseudoColor);
    EXPECT_EQ(def->pVisual, server::FindVisual(screen, PseudoColor));
    EXPECT_EQ(def->pScreen, screen);
    // The root names its colormap by id and its visual by pointer.
    EXPECT_EQ(screen->root->optional->colormap, screen->defColormap);
    EXPECT_EQ(screen->root->optional->visual, def->pVisual);
    auto all = server::AllocColorCells(def, 256);
    ASSERT_TRUE(all.has_value()) << "every cell of the default colormap starts free";
    // The request above took all 256 cells, so not even one more can be had.
    EXPECT_FALSE(server::AllocColorCells(def, 1).has_value());
}

TEST_F(Colormaps, AddedVisuals) {
    VisualPtr pseudo = server::FindVisual(screen, PseudoColor);
    // A copy, not a second pointer, so that the old id is still there to compare if adding visuals
    // disturbs the record.
    const VisualRec before = *pseudo;
    // Fields not set here stay zero, the vid among them, so the ids checked below must come from
    // AddVisual.
    auto templ = [](int c_class, int entries, uint32_t r = 0, uint32_t g = 0, uint32_t b = 0, int orr = 0, int og = 0,
                    int ob = 0) {
        VisualRec v{};
        v.c_class = int16_t(c_class), v.ColormapEntries = int16_t(entries);
        v.redMask = r, v.greenMask = g, v.blueMask = b, v.offsetRed = orr, v.offsetGreen = og, v.offsetBlue = ob;
        return v;
    };
    // The table sits on the edges of what is accepted: classes 0 to 5, 1 to 256 entries for
    // indexed visuals, 1 to 4096 for decomposed ones, and offsets 0 to 31.
    struct Case {
        const char *name;
        VisualRec v;
        bool sound;
    } cases[] = {
        {"PseudoColor of 16", templ(PseudoColor, 16), true},
        {"StaticGray of 1", templ(StaticGray, 1), true},
        {"TrueColor 5-6-5", templ(TrueColor, 64, 0xf800, 0x07e0, 0x001f, 11, 5, 0), true},
        {"DirectColor of 4096", templ(DirectColor, 4096, 0xff0000, 0xff00, 0xff, 16, 8, 0), true},
        {"class 6", templ(6, 16), false},
        {"class -1", templ(-1, 16), false},
        {"indexed of 0", templ(GrayScale, 0), false},
        {"indexed of 257", templ(PseudoColor, 257), false},
        {"decomposed of 0", templ(TrueColor, 0, 7, 0x38, 0xc0, 0, 3, 6), false},
        {"decomposed of 4097", templ(TrueColor, 4097, 7, 0x38, 0xc0, 0, 3, 6), false},
        {"offset 32", templ(DirectColor, 8, 7, 0x38, 0xc0, 32, 3, 6), false},
        {"negative offset", templ(DirectColor, 8, 7, 0x38, 0xc0, 0, -1, 6), false},
    };
    std::set<XID> vids;
    // Starting with the ids in use lets the insert below catch a clash with a built-in visual as
    // well as with one added earlier.
    for (int i = 0; i < screen->numVisuals; ++i) vids.insert(screen->visuals[i].vid);
    for (const Case &c : cases) {
        // A refused visual must leave the count alone, and an accepted one must land at this
        // index, right after the others.
        const int count = screen->numVisuals;
        VisualPtr v = server::AddVisual(screen, c.v);
        EXPECT_EQ(v != nullptr, c.sound) << c.name;
        if (!v) {
            EXPECT_EQ(screen->numVisuals, count) << c.name;
            continue;
        }
        EXPECT_EQ(screen->numVisuals, count + 1);
        EXPECT_EQ(v, &screen->visuals[count]);
        EXPECT_EQ(v->ColormapEntries, c.v.ColormapEntries);
        EXPECT_TRUE(vids.insert(v->vid).second) << c.name << ": vid reused";
    }
    // Colormaps hold a pointer to their visual, so adding one must not move those already there.
    EXPECT_EQ(pseudo, server::FindVisual(screen, PseudoColor)) << "earlier visuals stay where they were";
    EXPECT_EQ(pseudo->vid, before.vid);

    // A colormap of an added decomposed visual answers exact colours of its
    // ramp ends, read back through the masks.
    VisualPtr rgb565 = server::AddVisual(screen, templ(TrueColor, 64, 0xf800, 0x07e0, 0x001f, 11, 5, 0));
    ColormapPtr pmap = server::CreateColormap(screen, rgb565);
    ASSERT_NE(pmap, nullptr);
    // The brightest cell of each channel gives 31 << 11, 63 << 5 and 31, which together are
    // 0xffff.
    auto white = server::AllocColor(pmap, 0xffff, 0xffff, 0xffff);
    ASSERT_TRUE(white.has_value());
    EXPECT_EQ(*white, 0xffffu);
    EXPECT_EQ(colourOf(pmap, *white), (Rgb{0xffff, 0xffff, 0xffff}));
    EXPECT_EQ(colourOf(pmap, *server::AllocColor(pmap, 0, 0xffff, 0)), (Rgb{0, 0xffff, 0}));
}

// Static classes are read-only ramps; AllocColor answers the nearest pixel.
TEST_F(Colormaps, StaticClassesAnswerTheNearestCell) {
    // Black and white are exact ramp ends; others fall between cells, so that the nearest one
    // really has to be found.
    const Rgb wants[] = {{0, 0, 0},          {0xffff, 0xffff, 0xffff}, {0x8000, 0x8000, 0x8000},
                         {0xffff, 0, 0},     {0x1234, 0xabcd, 0x4321}, {0, 0, 0xffff},
                         {0x7000, 0x2000, 0xe000}};
    for (int c_class : {StaticGray, StaticColor, TrueColor}) {
        SCOPED_TRACE("class " + std::to_string(c_class));
        ColormapPtr pmap = make(c_class);
        EXPECT_EQ(pmap->c_class, c_class);
        EXPECT_EQ(colourOf(pmap, 0), (Rgb{0, 0, 0}));
        const std::vector<uint32_t> pixels = pixelsOf(pmap);
        // Ramps rise from black at pixel 0 to white at the highest pixel, in the decomposed class
        // through all mask bits being set.
        EXPECT_EQ(colourOf(pmap, pixels.back()), (Rgb{0xffff, 0xffff, 0xffff}));
        for (const Rgb &want : wants) {
            auto got = server::AllocColor(pmap, want.r, want.g, want.b);
            ASSERT_TRUE(got.has_value());
            // An exhaustive search gives the least possible distance. Distances are compared
            // instead of pixels, because two cells may be equally near and either is then a right
            // answer.
            long best = distance2(colourOf(pmap, pixels[0]), want);
            for (uint32_t p : pixels) best = std::min(best, distance2(colourOf(pmap, p), want));
            EXPECT_EQ(distance2(colourOf(pmap, *got), want), best) << want.r << "," << want.g << "," << want.b;
        }
        // Rgb defines equality only, so the set needs an ordering of its own: by red, then green,
        // then blue.
        std::set<Rgb, bool (*)(const Rgb &, const Rgb &)> distinct(
            [](const Rgb &a, const Rgb &b) { return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b); });
        for (uint32_t p : pixels) distinct.insert(colourOf(pmap, p));
        EXPECT_EQ(distinct.size(), pixels.size()) << "every pixel of a static map has its own colour";
        EXPECT_FALSE(server::AllocColorCells(pmap, 1).has_value());
        // Pixel 0 exists in all three maps, so the refusal cannot be put down to a pixel out of
        // range.
        const xColorItem item{0, 1, 2, 3, DoRed | DoGreen | DoBlue, 0};
        EXPECT_FALSE(server::StoreColors(pmap, std::span(&item, 1)));
    }
    EXPECT_EQ(make(PseudoColor)->green, nullptr) << "indexed maps keep every component in red";
}

TEST_F(Colormaps, ReadOnlyCellsShareComponentRecords) {
    for (int c_class : {PseudoColor, GrayScale}) {
        SCOPED_TRACE("class " + std::to_string(c_class));
        ColormapPtr pmap = make(c_class);
        // a and again ask for the same colour and must share one cell. b differs from a in green
        // only, so it needs a cell of its own but can reuse the red and blue records.
        const uint32_t a = *server::AllocColor(pmap, 0x1000, 0x2000, 0x3000);
        const uint32_t again = *server::AllocColor(pmap, 0x1000, 0x2000, 0x3000);
        const uint32_t b = *server::AllocColor(pmap, 0x1000, 0x5000, 0x3000);
        const uint32_t c = *server::AllocColor(pmap, 0x3000, 0x3000, 0x1000);
        EXPECT_EQ(a, again);
        EXPECT_NE(a, b);
        const Entry &ea = pmap->red[a], &eb = pmap->red[b], &ec = pmap->red[c];
        // A cell counts its allocations, and a was allocated twice.
        EXPECT_EQ(ea.refcnt, 2);
        EXPECT_EQ(eb.refcnt, 1);
        // Fatal, because the shco pointers followed below mean something only in shared cells.
        ASSERT_TRUE(ea.fShared && eb.fShared && ec.fShared);
        EXPECT_EQ(ea.co.shco.red, eb.co.shco.red);
        EXPECT_EQ(ea.co.shco.blue, eb.co.shco.blue);
        EXPECT_NE(ea.co.shco.green, eb.co.shco.green);
        EXPECT_NE(ea.co.shco.red, ec.co.shco.red) << "records are per component";
        // Red 0x1000 was asked for three times but is used by two cells, a and b. Allocating a
        // again raised the cell's count, not the record's.
        EXPECT_EQ(ea.co.shco.red->refcnt, 2) << "one count per cell using the record";
        EXPECT_EQ(colourOf(pmap, a), (Rgb{0x1000, 0x2000, 0x3000}));
        EXPECT_EQ(colourOf(pmap, b), (Rgb{0x1000, 0x5000, 0x3000}));
        EXPECT_EQ(colourOf(pmap, c), (Rgb{0x3000, 0x3000, 0x1000}));

        // Fill the map: a new colour then fails, an existing one still works.
        for (int i = 0; i < 253; ++i) ASSERT_TRUE(server::AllocColor(pmap, uint16_t(i), 7, 7).has_value()) << i;
        // a, b and c took three cells and the loop 253 more, each for a colour not yet in the map,
        // which makes 256.
        EXPECT_FALSE(server::AllocColor(pmap, 0xffff, 1, 1).has_value());
        // A matching cell needs no free one: its count goes up and the same pixel comes back, so a
        // full map still serves the colours it holds.
        EXPECT_EQ(server::AllocColor(pmap, 0x1000, 0x5000, 0x3000), b);
    }
}

TEST_F(Colormaps, StoreColorsIntoWritableCellsOnly) {
    ColormapPtr pmap = make(PseudoColor);
    const uint32_t readOnly = *server::AllocColor(pmap, 1, 2, 3);
    const std::vector<uint32_t> cells = *server::AllocColorCells(pmap, 2);
    ASSERT_EQ(cells.size(), 2u);
    for (uint32_t p : cells) {
        // This value in refcnt, in place of a count, marks a cell as writable. Such a cell must
        // not be shared, or a store would change the colour of other cells through the common
        // records.
        EXPECT_EQ(pmap->red[p].refcnt, AllocPrivate);
        EXPECT_FALSE(pmap->red[p].fShared);
        EXPECT_NE(p, readOnly);
    }
    // The second item carries red and blue values without flagging them. The cell starts at zero,
    // so either value turning up there would show that the flags were ignored.
    const std::vector<xColorItem> items = {{cells[0], 0x1111, 0x2222, 0x3333, DoRed | DoGreen | DoBlue, 0},
                                           {cells[1], 0x4444, 0x5555, 0x6666, DoGreen, 0}};
    ASSERT_TRUE(server::StoreColors(pmap, items));
    EXPECT_EQ(colourOf(pmap, cells[0]), (Rgb{0x1111, 0x2222, 0x3333}));
    EXPECT_EQ(colourOf(pmap, cells[1]), (Rgb{0, 0x5555, 0})) << "only the flagged components";
    // The whole list goes to the hook in one call, not one call per item.
    EXPECT_EQ(hookLog, std::vector<std::string>{"store " + id(pmap) + " 2"});
    ASSERT_EQ(storedItems.size(), 2u);
    EXPECT_EQ(storedItems[1].pixel, cells[1]);
    EXPECT_EQ(storedItems[1].green, 0x5555);

    // One bad item refuses the whole request.
    struct Case {
        const char *name;
        uint32_t pixel;
    } bad[] = {{"read-only cell", readOnly}, {"free cell", 200}, {"beyond the map", 256}, {"far beyond", 0xffffff}};
    for (const Case &c : bad) {
        hookLog.clear();
        // The good item stands first, so a server that stored while still checking would already
        // have changed cells[0] when it met the bad one. The whole list has to be checked before
        // anything is written or the hook is called.
        const std::vector<xColorItem> mixed = {{cells[0], 0x9999, 0x9999, 0x9999, DoRed | DoGreen | DoBlue, 0},
                                               {c.pixel, 0x9999, 0x9999, 0x9999, DoRed | DoGreen | DoBlue, 0}};
        EXPECT_FALSE(server::StoreColors(pmap, mixed)) << c.name;
        EXPECT_EQ(colourOf(pmap, cells[0]), (Rgb{0x1111, 0x2222, 0x3333})) << c.name << ": nothing is stored";
        EXPECT_EQ(colourOf(pmap, readOnly), (Rgb{1, 2, 3}));
        EXPECT_TRUE(hookLog.empty()) << c.name;
    }

    // In a map allocated whole, nothing is free for new cells and there is no read-only cell to
    // share, so both kinds of allocation fail, while stores work right up to the last cell, 255.
    ColormapPtr full = make(GrayScale, true);
    EXPECT_FALSE(server::AllocColorCells(full, 1).has_value());
    EXPECT_FALSE(server::AllocColor(full, 1, 1, 1).has_value());
    const xColorItem last{255, 0xffff, 0xffff, 0xffff, DoRed | DoGreen | DoBlue, 0};
    EXPECT_TRUE(server::StoreColors(full, std::span(&last, 1)));
    EXPECT_EQ(colourOf(full, 255), (Rgb{0xffff, 0xffff, 0xffff}));
}

// DirectColor cells are per channel: a pixel's fields pick one cell in each.
TEST_F(Colormaps, DirectColorChannels) {
    ColormapPtr pmap = make(DirectColor);
    // The decomposed classes have an array per channel, where indexed ones leave green null.
    ASSERT_NE(pmap->green, nullptr);
    const std::vector<uint32_t> cells = *server::AllocColorCells(pmap, 3);
    std::set<uint32_t> distinct(cells.begin(), cells.end());
    EXPECT_EQ(distinct.size(), 3u);
    std::vector<xColorItem> items;
    // Every cell gets a different value in every channel. If two pixels shared a cell in some
    // channel, the later store would overwrite the earlier and the reading below would show it.
    // The largest value, 0x3000 * 3 = 0x9000, still fits 16 bits.
    for (size_t i = 0; i < cells.size(); ++i)
        items.push_back({cells[i], uint16_t(0x1000 * (i + 1)), uint16_t(0x2000 * (i + 1)), uint16_t(0x3000 * (i + 1)),
                         DoRed | DoGreen | DoBlue, 0});
    ASSERT_TRUE(server::StoreColors(pmap, items));
    for (const xColorItem &item : items)
        EXPECT_EQ(colourOf(pmap, item.pixel), (Rgb{item.red, item.green, item.blue}));

    const uint32_t ro = *server::AllocColor(pmap, 0xaaaa, 0xbbbb, 0xcccc);
    // Asking again finds the same read-only cells in all three channels, so the pixel is the same.
    EXPECT_EQ(server::AllocColor(pmap, 0xaaaa, 0xbbbb, 0xcccc), ro);
    EXPECT_EQ(colourOf(pmap, ro), (Rgb{0xaaaa, 0xbbbb, 0xcccc}));
    // One flagged channel is enough for the request to be refused.
    const xColorItem onReadOnly{ro, 1, 1, 1, DoRed, 0};
    EXPECT_FALSE(server::StoreColors(pmap, std::span(&onReadOnly, 1)));
    // The blue channel has 4 values: 3 taken by cells, 1 by the read-only
    // colour, so no further writable cell exists.
    EXPECT_FALSE(server::AllocColorCells(pmap, 1).has_value());

    ColormapPtr all = make(DirectColor, true);
    // 0xd5 is 11 010 101 in bits: blue 3, green 2, red 5. The last three checks below look at
    // those cells directly, without going through colourOf.
    const xColorItem any{0xd5, 0xa000, 0x4000, 0xffff, DoRed | DoGreen | DoBlue, 0};
    ASSERT_TRUE(server::StoreColors(all, std::span(&any, 1)));
    EXPECT_EQ(colourOf(all, 0xd5), (Rgb{0xa000, 0x4000, 0xffff}));
    EXPECT_EQ(all->red[5].co.local.red, 0xa000);
    EXPECT_EQ(all->green[2].co.local.green, 0x4000);
    EXPECT_EQ(all->blue[3].co.local.blue, 0xffff);
}

TEST_F(Colormaps, InstallUninstallAndFreeCallTheHooksInOrder) {
    ColormapPtr pmap = make(PseudoColor);
    // Kept apart because the record must not be read once the colormap is freed; the same holds
    // for the name taken further down.
    const XID mid = pmap->mid;
    ASSERT_EQ(LookupIDByType(mid, RT_COLORMAP), pmap);
    server::WindowAttributes attrs;
    attrs.colormap = mid;
    WindowPtr w = server::CreateWindow(screen->root, 0, 0, 5, 5, 0, InputOutput, attrs);
    ASSERT_NE(w, nullptr);

    // The sequence ends with the map installed, so that freeing it has to uninstall it first.
    server::InstallColormap(pmap);
    server::UninstallColormap(pmap);
    server::InstallColormap(pmap);
    EXPECT_EQ(hookLog, (std::vector<std::string>{"install " + id(pmap), "uninstall " + id(pmap), "install " + id(pmap)}));

    hookLog.clear();
    const std::string name = id(pmap);
    server::FreeColormap(pmap);
    EXPECT_EQ(hookLog, (std::vector<std::string>{"store " + name + " 0 null", "uninstall " + name}))
        << "the store hook hears of the free before anything else";
    EXPECT_EQ(LookupIDByType(mid, RT_COLORMAP), nullptr);
    // In the server a window without an optional record of its own uses that of its nearest
    // ancestor that has one, which is why the lookup goes through this function. The id stays
    // although it no longer leads to a colormap.
    EXPECT_EQ(FindWindowWithOptional(w)->optional->colormap, mid) << "the window keeps naming the id";

    hookLog.clear();
    // Never installed, so the free must be announced to the store hook without an uninstall after
    // it.
    ColormapPtr other = make(StaticGray);
    const std::string otherName = id(other);
    server::FreeColormap(other);
    EXPECT_EQ(hookLog, std::vector<std::string>{"store " + otherName + " 0 null"}) << "not installed: no uninstall";
}

// Each screen has its own visuals, default colormap and root; a colormap
// takes only a visual of its own screen.
TEST_F(Colormaps, ScreensKeepTheirOwnVisualsAndColormaps) {
    ScreenPtr second = server::AddScreen({32, 24, 40});
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->defColormap, screen->defColormap);
    EXPECT_EQ(second->root->drawable.width, 32);
    EXPECT_EQ(second->root->drawable.height, 24);
    EXPECT_EQ(second->root->drawable.pScreen, second);
    EXPECT_TRUE(second->root->realized);
    // Serial numbers are compared to tell whether a GC was validated for a drawable, so two roots
    // must not carry the same one.
    EXPECT_NE(second->root->drawable.serialNumber, screen->root->drawable.serialNumber);
    VisualPtr mine = server::FindVisual(second, PseudoColor);
    VisualPtr theirs = server::FindVisual(screen, PseudoColor);
    // Fatal, because both pointers are followed below.
    ASSERT_TRUE(mine && theirs);
    EXPECT_NE(mine, theirs);
    EXPECT_NE(mine->vid, theirs->vid);
    // The class is one this screen has too; the refusal is about the record, which belongs to the
    // other screen.
    EXPECT_EQ(server::CreateColormap(second, theirs), nullptr);
    ColormapPtr pmap = server::CreateColormap(second, mine);
    ASSERT_NE(pmap, nullptr);
    EXPECT_EQ(pmap->pScreen, second);
    // The id is looked up to make sure that it names a registered colormap tied to the second
    // screen, and not merely a different number.
    auto *def = static_cast<ColormapPtr>(LookupIDByType(second->defColormap, RT_COLORMAP));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->pScreen, second);
}

}  // namespace
