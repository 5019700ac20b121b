// Device-independent services of the substitute server: memory, fatal
// errors, resources, GC privates across screens and resets, pixmaps,
// screens, and the GC lifecycle as the dispatch layer drives it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/server_fixture.h"

namespace {

using em8::test::ServerFixture;
namespace server = em8::server;

// A request for zero bytes must still yield a real block with its own address, so callers can
// treat null as failure whatever size they asked for. Filling all 100 bytes of the third block
// touches its far end, where a short allocation would show under a memory checker.
TEST(Memory, XallocGivesDistinctWritableBlocksEvenForZero) {
    void *a = Xalloc(0);
    void *b = Xalloc(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    auto *c = static_cast<unsigned char *>(Xalloc(100));
    ASSERT_NE(c, nullptr);
    std::memset(c, 0xab, 100);
    Xfree(a);
    Xfree(b);
    Xfree(c);
    // Null is a legal argument, so cleanup paths need not test a pointer before freeing it.
    Xfree(nullptr);
}

// Each statement runs in a child process, because the call ends the process; the parent compares
// the exit code and the child's stderr. The anchors at both ends of the pattern make a repeated
// message or a stray second newline fail.
TEST(FatalErrorDeath, PrintsTheFormattedMessageOnceAndExits) {
    // A message that ends with a newline gets no second one.
    EXPECT_EXIT(FatalError("bad value %d in %s\n", 7, "here"), testing::ExitedWithCode(1),
                "^bad value 7 in here\n$");
    // Without a newline of its own, the message gets exactly one appended.
    EXPECT_EXIT(FatalError("Cannot allocate %s", "things"), testing::ExitedWithCode(1),
                "^Cannot allocate things\n$");
}

// A lookup succeeds only when both the id and the type match the registration. The wrong type, an
// id that was handed out but never registered, the id 0 and a freed id all give null rather than
// an error. The object is a local int, so the table must store the bare pointer and leave the
// memory alone when the resource goes.
TEST_F(ServerFixture, ResourcesAreFoundByIdAndTypeOnly) {
    int object = 0;
    const XID id = server::NewResourceID();
    const XID other = server::NewResourceID();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, other);
    server::AddResource(id, RT_COLORMAP, &object);
    EXPECT_EQ(LookupIDByType(id, RT_COLORMAP), &object);
    EXPECT_EQ(LookupIDByType(id, RT_WINDOW), nullptr);
    EXPECT_EQ(LookupIDByType(other, RT_COLORMAP), nullptr);
    EXPECT_EQ(LookupIDByType(0, RT_COLORMAP), nullptr);
    server::FreeResource(id);
    EXPECT_EQ(LookupIDByType(id, RT_COLORMAP), nullptr);

    // The default colormap is a registered resource of its screen.
    auto *pmap = static_cast<ColormapPtr>(LookupIDByType(screen->defColormap, RT_COLORMAP));
    ASSERT_NE(pmap, nullptr);
    EXPECT_EQ(pmap->pScreen, screen);
}

// GC creation and destruction hooks that record what the server asks of
// the screen and of the GC's funcs, so the lifecycle is seen without the
// renderer.
struct Calls {
    // Hook names in the order they were called; tests compare this list to check sequence as well
    // as presence.
    std::vector<std::string> log;
    uint32_t lastValidateChanges = 0;
    DrawablePtr lastValidateDrawable = nullptr;
    uint32_t lastChangeMask = 0;
    // Starts at -1 so that a test can tell that no clip change has arrived from one that arrived
    // with a real clip type.
    int lastClipType = -1;
    std::vector<BoxRec> lastClipBoxes;
    // Makes stubCreateGC report failure, to exercise the path where the screen turns a GC down.
    bool refuseCreate = false;
};
// The hooks are plain function pointers with no context argument, so they can reach the record
// only through a global. GCLifecycle::SetUp replaces it with a fresh one, which keeps one test's
// calls out of the next.
Calls calls;

// Leaves the GC untouched. When a test later sees stateChanges at zero and a new serial number,
// the server must have written them, not this hook.
void recValidate(GCPtr, uint32_t changes, DrawablePtr pDraw) {
    calls.log.push_back("ValidateGC");
    calls.lastValidateChanges = changes;
    calls.lastValidateDrawable = pDraw;
}
void recChange(GCPtr, uint32_t mask) {
    calls.log.push_back("ChangeGC");
    calls.lastChangeMask = mask;
}
void recDestroy(GCPtr) {
    calls.log.push_back("funcs.DestroyGC");
}
// Stands in for a renderer's clip routine. It copies the boxes out first, since destroying the
// region takes its rectangles with it, and then records the type on the GC, where the lifecycle
// tests read it. For a type other than CT_REGION the value is ignored and the recorded box list is
// left empty.
void recChangeClip(GCPtr pGC, int type, void *value, int) {
    calls.log.push_back("ChangeClip");
    calls.lastClipType = type;
    calls.lastClipBoxes.clear();
    if (type == CT_REGION) {
        auto *reg = static_cast<RegionPtr>(value);
        calls.lastClipBoxes.assign(REGION_RECTS(reg), REGION_RECTS(reg) + REGION_NUM_RECTS(reg));
        miRegionDestroy(reg);  // the clip routine owns what it is given
    }
    pGC->clientClipType = static_cast<unsigned>(type);
}
// The order follows the GCFuncs slots. Calling through one of the null entries would crash, so a
// test that drives the server into another operation must supply a function for it here.
const GCFuncs recordingFuncs = {recValidate,   recChange, nullptr, recDestroy,
                                recChangeClip, nullptr,   nullptr, 0};

// The call is logged before the refusal is decided, so a refused creation still shows in the log.
// The recording funcs are installed only on success, and later ChangeGC, ValidateGC and clip calls
// reach the recorders through them.
Bool stubCreateGC(GCPtr pGC) {
    calls.log.push_back("screen.CreateGC");
    if (calls.refuseCreate) return FALSE;
    pGC->funcs = &recordingFuncs;
    return TRUE;
}
void stubDestroyGC(GCPtr) {
    calls.log.push_back("screen.DestroyGC");
}

class GCLifecycle : public ServerFixture {
protected:
    // The base set-up has to run first because it provides the screen whose hooks are replaced
    // here. The hooks must be in place before a test creates its first GC, or that GC would be
    // built by the renderer and leave nothing in the log.
    void SetUp() override {
        ServerFixture::SetUp();
        calls = Calls{};
        screen->CreateGC = stubCreateGC;
        screen->DestroyGC = stubDestroyGC;
        pixmap = makePixmap(16, 16, 8);
    }
    PixmapPtr pixmap = nullptr;
};

// Only the two components named in the mask may differ from the defaults. The checks cover the
// whole initial state, because rendering code relies on these values when a client sets nothing.
TEST_F(GCLifecycle, CreateGivesProtocolDefaultsThenAppliesTheMask) {
    server::GCValues v;
    v.foreground = 5;
    v.function = GXxor;
    GCPtr gc = server::CreateGC(&pixmap->drawable, GCForeground | GCFunction, v);
    ASSERT_NE(gc, nullptr);
    // The screen's hook comes first, since it installs the funcs that the ChangeGC notification
    // then goes through. The two masked values arrive in one notification, not two.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"screen.CreateGC", "ChangeGC"}));
    EXPECT_EQ(calls.lastChangeMask, GCForeground | GCFunction);
    EXPECT_EQ(gc->pScreen, screen);
    EXPECT_EQ(gc->depth, 8);
    EXPECT_EQ(gc->alu, GXxor);
    EXPECT_EQ(gc->fgPixel, 5u);
    EXPECT_EQ(gc->bgPixel, 1u);
    EXPECT_EQ(gc->planemask, ~0u);
    EXPECT_EQ(gc->lineWidth, 0);
    EXPECT_EQ(gc->lineStyle, unsigned{LineSolid});
    EXPECT_EQ(gc->capStyle, unsigned{CapButt});
    EXPECT_EQ(gc->joinStyle, unsigned{JoinMiter});
    EXPECT_EQ(gc->fillStyle, unsigned{FillSolid});
    EXPECT_EQ(gc->fillRule, unsigned{EvenOddRule});
    EXPECT_EQ(gc->arcMode, unsigned{ArcPieSlice});
    EXPECT_EQ(gc->subWindowMode, unsigned{ClipByChildren});
    EXPECT_EQ(gc->graphicsExposures, 1u);
    EXPECT_EQ(gc->tileIsPixel, 1u);
    // Still 0 although the foreground is now 5: the default tile takes the foreground from before
    // the mask is applied, and a later foreground change does not alter it.
    EXPECT_EQ(gc->tilePixel, 0u);  // the foreground at creation
    EXPECT_EQ(gc->stipple, nullptr);
    EXPECT_EQ(gc->clientClipType, unsigned{CT_NONE});
    EXPECT_NE(gc->font, nullptr);
    ASSERT_EQ(gc->numInDashList, 2);
    EXPECT_EQ(gc->dash[0], 4);
    EXPECT_EQ(gc->dash[1], 4);
    // A new GC counts as wholly changed, so its first validation reports every component. Its
    // serial number of 0 matches no pixmap, as pixmap serials are nonzero.
    EXPECT_EQ(gc->stateChanges, GCAllBits);
    EXPECT_EQ(gc->serialNumber, 0u);
    server::FreeGC(gc);
    EXPECT_EQ(calls.log.back(), "screen.DestroyGC");
    // Teardown runs the GC's own funcs before the screen's hook, the reverse of creation.
    EXPECT_EQ(calls.log[calls.log.size() - 2], "funcs.DestroyGC");
}

// Creation can fail in two places: the screen's hook may refuse, or a requested value may be
// invalid. Both must give the caller null. Raster functions run from 0 to 15, so 16 is the first
// value out of range.
TEST_F(GCLifecycle, RefusalsLeaveNoGC) {
    calls.refuseCreate = true;
    EXPECT_EQ(server::CreateGC(&pixmap->drawable), nullptr);
    calls.refuseCreate = false;
    server::GCValues bad;
    bad.function = 16;
    EXPECT_EQ(server::CreateGC(&pixmap->drawable, GCFunction, bad), nullptr);
    // The refused GC was set up and is torn down through the same hooks.
    EXPECT_EQ(calls.log.back(), "screen.DestroyGC");
}

// Each case spoils one component and pairs it with a valid foreground of 9. If the server applied
// values as it checked them, the foreground could change before the bad one was found; checking
// everything first keeps the GC as it was.
TEST_F(GCLifecycle, BadValuesChangeNothing) {
    GCPtr gc = makeGC(&pixmap->drawable);
    PixmapPtr depth1 = makePixmap(4, 4, 1);
    PixmapPtr depth8 = makePixmap(4, 4, 8);
    struct Case {
        const char *what;
        uint32_t mask;
        // The lambdas capture nothing, which is what lets them convert to this plain function
        // pointer. Most set a number just past the last legal one, such as 3 for a line style that
        // runs from 0 to 2; the line width of 70000 does not fit in 16 bits. The pixmaps have the
        // wrong depth for their use: a tile must match the GC's depth of 8, while stipples and
        // clip masks must have depth 1.
        void (*bend)(server::GCValues &, PixmapPtr d1, PixmapPtr d8);
    } cases[] = {
        {"function", GCFunction, [](auto &v, auto, auto) { v.function = -1; }},
        {"line style", GCLineStyle, [](auto &v, auto, auto) { v.lineStyle = 3; }},
        {"cap style", GCCapStyle, [](auto &v, auto, auto) { v.capStyle = 4; }},
        {"join style", GCJoinStyle, [](auto &v, auto, auto) { v.joinStyle = 3; }},
        {"fill style", GCFillStyle, [](auto &v, auto, auto) { v.fillStyle = 4; }},
        {"fill rule", GCFillRule, [](auto &v, auto, auto) { v.fillRule = 2; }},
        {"line width", GCLineWidth, [](auto &v, auto, auto) { v.lineWidth = 70000; }},
        {"tile depth", GCTile, [](auto &v, auto d1, auto) { v.tile = d1; }},
        {"stipple depth", GCStipple, [](auto &v, auto, auto d8) { v.stipple = d8; }},
        {"clip mask depth", GCClipMask, [](auto &v, auto, auto d8) { v.clipMask = d8; }},
        {"empty dashes", GCDashList, [](auto &v, auto, auto) { v.dashes.clear(); }},
        {"zero dash", GCDashList,
         [](auto &v, auto, auto) {
             // One valid dash does not excuse the zero next to it; each entry has to be nonzero.
             v.dashes = {3, 0};
         }},
        {"arc mode", GCArcMode, [](auto &v, auto, auto) { v.arcMode = 2; }},
        {"subwindow mode", GCSubwindowMode, [](auto &v, auto, auto) { v.subwindowMode = 2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Built afresh for each case, so an earlier case's bad value cannot be the reason for a
        // later refusal.
        server::GCValues v;
        v.foreground = 9;
        c.bend(v, depth1, depth8);
        calls.log.clear();
        // A bad component spoils the whole request, good ones included.
        EXPECT_FALSE(server::ChangeGC(gc, c.mask | GCForeground, v));
        EXPECT_EQ(gc->fgPixel, 0u);
        // The funcs must not hear of a refused request either, or a renderer would react to a
        // change that never happened.
        EXPECT_TRUE(calls.log.empty());
    }
    // A refused tile, stipple or clip mask must not leave a reference behind, as nothing would
    // ever drop it. The count of 1 is the creator's own.
    EXPECT_EQ(depth1->refcnt, 1);
    EXPECT_EQ(depth8->refcnt, 1);
    server::FreeGC(gc);
}

TEST_F(GCLifecycle, TileAndStippleHoldReferencesAndDashesAreCopied) {
    GCPtr gc = makeGC(&pixmap->drawable);
    PixmapPtr tile = makePixmap(8, 8, 8);
    PixmapPtr stipple = makePixmap(8, 8, 1);
    server::GCValues v;
    v.tile = tile;
    v.stipple = stipple;
    v.dashes = {1, 2, 3};
    ASSERT_TRUE(server::ChangeGC(gc, GCTile | GCStipple | GCDashList, v));
    v.dashes = {9};  // the GC keeps its own copy
    EXPECT_EQ(gc->tileIsPixel, 0u);
    EXPECT_EQ(gc->tile, tile);
    // One reference belongs to the test and one to the GC.
    EXPECT_EQ(tile->refcnt, 2);
    EXPECT_EQ(stipple->refcnt, 2);
    ASSERT_EQ(gc->numInDashList, 3);
    EXPECT_EQ(gc->dash[2], 3);
    EXPECT_EQ(gc->stateChanges & (GCTile | GCStipple | GCDashList),
              GCTile | GCStipple | GCDashList);

    // A null tile is a tile of the foreground pixel, and releases the pixmap.
    server::GCValues pixelTile;
    pixelTile.foreground = 6;
    pixelTile.tile = nullptr;
    ASSERT_TRUE(server::ChangeGC(gc, GCForeground | GCTile, pixelTile));
    EXPECT_EQ(gc->tileIsPixel, 1u);
    // Foreground and tile change in the same request, and the tile pixel must be the new
    // foreground of 6, not the one the GC had before.
    EXPECT_EQ(gc->tilePixel, 6u);
    EXPECT_EQ(tile->refcnt, 1);

    // Gives up the test's reference, taking the count from 2 to 1, so the pixmap may still be read
    // on the next line.
    server::DestroyPixmap(stipple);  // the GC's reference keeps it alive
    EXPECT_EQ(stipple->refcnt, 1);
    server::FreeGC(gc);  // and drops it: ASan reports a leak otherwise
    // The GC released the tile when it was replaced by a pixel, so this drops the last reference.
    server::DestroyPixmap(tile);
}

TEST_F(GCLifecycle, ClipMaskAndClipRectsReachChangeClipAsRegions) {
    GCPtr gc = makeGC(&pixmap->drawable);
    PixmapPtr mask = makePixmap(12, 3, 1);
    // Bitmap rows are devKind bytes apart and the lowest bit of a byte is the leftmost pixel.
    // Pixel 9 of row 0 is therefore bit 1 of byte 1, since 9 >> 3 is 1 and 9 & 7 is 1.
    auto *bits = static_cast<uint8_t *>(mask->devPrivate);
    // Row 0: pixels 1-3 and 9; row 1: none; row 2: pixels 0-11.
    auto set = [&](int x, int y) { bits[y * mask->devKind + (x >> 3)] |= uint8_t(1u << (x & 7)); };
    for (int x = 1; x <= 3; ++x) set(x, 0);
    set(9, 0);
    for (int x = 0; x < 12; ++x) set(x, 2);
    server::GCValues v;
    v.clipMask = mask;
    v.clipXOrigin = 5;
    v.clipYOrigin = -2;
    ASSERT_TRUE(server::ChangeGC(gc, GCClipMask | GCClipXOrigin | GCClipYOrigin, v));
    EXPECT_EQ(calls.lastClipType, CT_REGION);
    // BoxRec has no equality operator, but it is four 16-bit fields without padding, so comparing
    // bytes is exact. Order counts too: region boxes run top to bottom, then left to right.
    auto same = [](const std::vector<BoxRec> &got, const std::vector<BoxRec> &want) {
        if (got.size() != want.size()) return false;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (std::memcmp(&got[i], &want[i], sizeof(BoxRec)) != 0) return false;
        return true;
    };
    // Relative to the clip origin, which the GC keeps apart.
    EXPECT_TRUE(same(calls.lastClipBoxes, {{1, 0, 4, 1}, {9, 0, 10, 1}, {0, 2, 12, 3}}));
    EXPECT_EQ(gc->clipOrg.x, 5);
    EXPECT_EQ(gc->clipOrg.y, -2);

    // A null clip mask removes the clip altogether instead of giving an empty region, which would
    // hide all drawing.
    server::GCValues none;
    none.clipMask = nullptr;
    ASSERT_TRUE(server::ChangeGC(gc, GCClipMask, none));
    EXPECT_EQ(calls.lastClipType, CT_NONE);

    // Cleared so that the check on stateChanges below sees only the bits that SetClipRects sets.
    gc->stateChanges = 0;
    // The second rectangle has zero width and must vanish. The other two overlap, and their union
    // is cut into bands: row 0 spans x 0 to 2, row 1 has both and spans 0 to 3, and row 2 has only
    // the last and spans 1 to 3.
    const xRectangle rects[] = {{0, 0, 2, 2}, {4, 0, 0, 3}, {1, 1, 2, 2}};
    server::SetClipRects(gc, 3, 4, rects);
    EXPECT_EQ(calls.lastClipType, CT_REGION);
    EXPECT_TRUE(same(calls.lastClipBoxes, {{0, 0, 2, 1}, {0, 1, 3, 2}, {1, 2, 3, 3}}));
    EXPECT_EQ(gc->clipOrg.x, 3);
    EXPECT_EQ(gc->clipOrg.y, 4);
    EXPECT_EQ(gc->stateChanges, GCClipXOrigin | GCClipYOrigin | GCClipMask);
    server::FreeGC(gc);
}

// Two things trigger validation: pending change bits, or a drawable whose serial number differs
// from the one the GC was last validated for. The steps share one GC and depend on their order,
// each starting from the state the previous one left.
TEST_F(GCLifecycle, ValidationRunsOnChangesOrADifferentDrawable) {
    GCPtr gc = makeGC(&pixmap->drawable);
    PixmapPtr other = makePixmap(4, 4, 8);
    struct Step {
        const char *what;
        DrawablePtr draw;
        uint32_t change;  // a component changed before validating
        bool validates;
        // The mask the hook must receive. It is 0 when only the drawable differs: the renderer is
        // still called, but no component of the GC has changed. Going back to the first pixmap
        // validates again because the GC remembers just the latest serial number.
        uint32_t changes;
    } steps[] = {
        {"first use", &pixmap->drawable, 0, true, GCAllBits},
        {"nothing new", &pixmap->drawable, 0, false, 0},
        {"foreground", &pixmap->drawable, GCForeground, true, GCForeground},
        {"other drawable", &other->drawable, 0, true, 0},
        {"back again", &pixmap->drawable, 0, true, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.change) {
            ASSERT_TRUE(server::ChangeGC(gc, s.change, server::GCValues{}));
        }
        // ChangeGC logs a call of its own, so the log is emptied after it and before the
        // validation being counted.
        calls.log.clear();
        server::ValidateGC(s.draw, gc);
        EXPECT_EQ(calls.log.size(), s.validates ? 1u : 0u);
        if (s.validates) {
            EXPECT_EQ(calls.lastValidateChanges, s.changes);
            EXPECT_EQ(calls.lastValidateDrawable, s.draw);
        }
        EXPECT_EQ(gc->stateChanges, 0u);
        EXPECT_EQ(gc->serialNumber, s.draw->serialNumber);
    }
    server::FreeGC(gc);
}

// Private areas: bytes reserved on one screen appear in GCs of that screen
// only; a reset starts the indexes again.
class Privates : public ServerFixture {};

// Getting an index and reserving bytes are separate steps: an index is good on every screen, while
// bytes belong to one screen. The test reserves on the first screen only and compares GCs made on
// both.
TEST_F(Privates, ReservedBytesAppearPerScreenAndIndexesRestartAfterReset) {
    ScreenPtr second = server::AddScreen({});
    ASSERT_NE(second, nullptr);
    // The stubs replace the renderer's creation hook, so the private areas seen below are set up
    // by the server itself and not by the renderer.
    screen->CreateGC = second->CreateGC = stubCreateGC;
    screen->DestroyGC = second->DestroyGC = stubDestroyGC;

    EXPECT_EQ(cfbGCPrivateIndex, 0);
    const int index = AllocateGCPrivateIndex();
    EXPECT_GT(index, cfbGCPrivateIndex);
    // Handed out but given no bytes anywhere, so its slot in a GC must exist and be null.
    const int unused = AllocateGCPrivateIndex();
    EXPECT_EQ(unused, index + 1);
    ASSERT_TRUE(AllocateGCPrivate(screen, index, 40));
    EXPECT_FALSE(AllocateGCPrivate(screen, unused + 1, 8));  // not handed out
    EXPECT_FALSE(AllocateGCPrivate(screen, -1, 8));

    PixmapPtr onFirst = server::CreatePixmap(screen, 2, 2, 8);
    PixmapPtr onSecond = server::CreatePixmap(second, 2, 2, 8);
    GCPtr a = server::CreateGC(&onFirst->drawable);
    GCPtr b = server::CreateGC(&onSecond->drawable);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto *area = static_cast<unsigned char *>(a->devPrivates[index]);
    ASSERT_NE(area, nullptr);
    // The area must arrive zeroed, so its owner can take zero as the state of a GC it has not
    // seen.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(area[i], 0) << i;
    std::memset(area, 0x5a, 40);  // writable to its last byte (ASan checks)
    EXPECT_EQ(b->devPrivates[index], nullptr);
    EXPECT_EQ(a->devPrivates[unused], nullptr);
    // The renderer's record is on every screen.
    EXPECT_NE(a->devPrivates[cfbGCPrivateIndex], nullptr);
    EXPECT_NE(b->devPrivates[cfbGCPrivateIndex], nullptr);
    EXPECT_NE(a->devPrivates[cfbGCPrivateIndex], area);
    server::FreeGC(a);
    server::FreeGC(b);

    const uint32_t generation = serverGeneration;
    server::ResetServer();
    EXPECT_EQ(serverGeneration, generation + 1);
    EXPECT_EQ(server::ScreenCount(), 0);
    EXPECT_EQ(server::GetScreen(0), nullptr);
    // The reset removed every screen, so the fixture's pointer must be replaced before it is used
    // again. The new screen also starts with the renderer's hooks, which is why the stubs are
    // installed a second time.
    screen = server::AddScreen({});
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(cfbGCPrivateIndex, 0);
    EXPECT_EQ(AllocateGCPrivateIndex(), 1);  // a new index of the new generation
    screen->CreateGC = stubCreateGC;
    screen->DestroyGC = stubDestroyGC;
    GCPtr c = makeGC(&makePixmap(2, 2)->drawable);
    EXPECT_EQ(c->devPrivates[1], nullptr);  // the old reservation is gone
    server::FreeGC(c);
}

class Pixmaps : public ServerFixture {};

// Rows are padded to a multiple of 4 bytes. A width of 33 at one bit needs 5 bytes and takes 8,
// and 3 pixels of depth 24 are stored in 32 bits each and take 12. A pixmap of size 0 by 0 is
// legal and has a row size of 0.
TEST_F(Pixmaps, FormatsAndReferences) {
    struct Case {
        int w, h, depth;
        int bpp, devKind;
    } cases[] = {
        {1, 1, 1, 1, 4}, {32, 2, 1, 1, 4}, {33, 2, 1, 1, 8},   {1, 3, 8, 8, 4},
        {5, 1, 8, 8, 8}, {8, 8, 8, 8, 8},  {3, 2, 24, 32, 12}, {0, 0, 8, 8, 0},
    };
    std::set<uint32_t> serials;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " depth " << c.depth);
        PixmapPtr p = makePixmap(c.w, c.h, c.depth);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->drawable.type, DRAWABLE_PIXMAP);
        EXPECT_EQ(p->drawable.depth, c.depth);
        EXPECT_EQ(p->drawable.bitsPerPixel, c.bpp);
        EXPECT_EQ(p->drawable.width, c.w);
        EXPECT_EQ(p->drawable.height, c.h);
        EXPECT_EQ(p->drawable.x, 0);
        EXPECT_EQ(p->drawable.y, 0);
        EXPECT_EQ(p->drawable.pScreen, screen);
        EXPECT_EQ(p->devKind, c.devKind);
        EXPECT_EQ(p->refcnt, 1);
        const uint32_t serial = p->drawable.serialNumber;
        EXPECT_NE(serial, 0u);
        EXPECT_EQ(serial & ~DRAWABLE_SERIAL_BITS, 0u);
        // insert reports false for a value already present, so two pixmaps sharing a serial number
        // fail here. Validation depends on this: a GC moved between drawables with equal serials
        // would not be validated again.
        EXPECT_TRUE(serials.insert(serial).second);
        const auto *bytes = static_cast<const uint8_t *>(p->devPrivate);
        for (int i = 0; i < p->devKind * c.h; ++i) ASSERT_EQ(bytes[i], 0);
    }
    // Refused in turn for an unsupported depth of 4, an unsupported depth of 16, a negative width,
    // and a height beyond the signed 16-bit range.
    for (auto [w, h, depth] : {std::tuple{4, 4, 4}, {4, 4, 16}, {-1, 4, 8}, {4, 40000, 8}}) {
        EXPECT_EQ(server::CreatePixmap(screen, w, h, depth), nullptr)
            << w << "x" << h << " " << depth;
    }

    // The last reference frees it (ASan reports double frees and leaks).
    PixmapPtr shared = makePixmap(4, 4, 8);
    // A second reference is taken by hand, so the first destroy only counts down to 1 and the
    // pixmap is still valid to read; the second destroy frees it.
    ++shared->refcnt;
    EXPECT_TRUE(cfbDestroyPixmap(shared));
    EXPECT_EQ(shared->refcnt, 1);
    EXPECT_TRUE(cfbDestroyPixmap(shared));
}

class Screens : public ServerFixture {
protected:
    // The row size of 21 is neither the width of 13 nor that width padded to 16, so code that
    // computes the row size instead of using the configured one gives wrong offsets.
    server::ScreenConfig screenConfig() const override { return {13, 7, 21}; }
};

TEST_F(Screens, FrameBufferGeometryAndHooks) {
    EXPECT_EQ(screen->myNum, 0);
    EXPECT_EQ(screen->width, 13);
    EXPECT_EQ(screen->height, 7);
    EXPECT_EQ(screen->rootDepth, 8);
    PixmapPtr fb = server::FrameBuffer(screen);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->devKind, 21);
    EXPECT_EQ(fb->drawable.depth, 8);
    EXPECT_EQ(fb->drawable.width, 13);
    EXPECT_EQ(fb->drawable.pScreen, screen);
    auto *bytes = static_cast<uint8_t *>(fb->devPrivate);
    bytes[6 * 21 + 12] = 0x7e;  // the last pixel of the last row
    bytes[1 * 21 + 13] = 0x11;  // padding past the row's end
    EXPECT_EQ(server::FrameBufferPixel(screen, 12, 6), 0x7e);
    EXPECT_EQ(server::FrameBufferPixel(screen, 0, 2), 0);
    // The byte at this position holds 0x11, written above as padding at offset 34. Reading 0 shows
    // that the coordinates are checked against the screen's width and not just used as an offset.
    EXPECT_EQ(server::FrameBufferPixel(screen, 13, 1), 0);  // outside the screen

    // An untouched screen must call the renderer directly; the GC tests above swap two of these
    // hooks for stubs. The colormap hooks are checked only for being present.
    EXPECT_EQ(screen->CreateGC, &cfbCreateGC);
    EXPECT_EQ(screen->DestroyGC, &cfbDestroyGC);
    EXPECT_EQ(screen->CreatePixmap, &cfbCreatePixmap);
    EXPECT_EQ(screen->DestroyPixmap, &cfbDestroyPixmap);
    EXPECT_EQ(screen->PaintWindowBackground, &cfbPaintWindow);
    EXPECT_EQ(screen->PaintWindowBorder, &cfbPaintWindow);
    EXPECT_EQ(screen->RestoreAreas, &cfbRestoreAreas);
    EXPECT_EQ(screen->GetSpans, &cfbGetSpans);
    EXPECT_EQ(screen->GetImage, &cfbGetImage);
    ASSERT_NE(screen->StoreColors, nullptr);
    ASSERT_NE(screen->InstallColormap, nullptr);
    ASSERT_NE(screen->UninstallColormap, nullptr);
    ASSERT_NE(screen->root, nullptr);
    EXPECT_EQ(screen->root->drawable.pScreen, screen);
}

// The bad configurations have zero width, zero height, excessive width, a row size of 7 for 8
// pixels, and negative height. A row size of 0 is accepted, as the 4 by 4 screens below show.
TEST_F(Screens, SixteenAtMostAndBadConfigsRefused) {
    for (auto config :
         {server::ScreenConfig{0, 5, 0}, {5, 0, 0}, {40000, 5, 0}, {8, 8, 7}, {5, -1, 0}}) {
        EXPECT_EQ(server::AddScreen(config), nullptr) << config.width << "x" << config.height;
    }
    // Refused screens take up no number: only the fixture's own screen exists, so the loop
    // continues from 1.
    EXPECT_EQ(server::ScreenCount(), 1);
    for (int n = 1; n < MAXSCREENS; ++n) {
        ScreenPtr s = server::AddScreen({4, 4, 0});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->myNum, n);
        EXPECT_EQ(server::GetScreen(n), s);
    }
    EXPECT_EQ(server::AddScreen({4, 4, 0}), nullptr);
    EXPECT_EQ(server::ScreenCount(), MAXSCREENS);
    EXPECT_EQ(server::GetScreen(MAXSCREENS), nullptr);
    EXPECT_EQ(server::GetScreen(-1), nullptr);
}

}  // namespace
