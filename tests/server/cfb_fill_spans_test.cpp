// The span fillers, reached through the plain vector of a GC validated
// against a pixmap or a window, compared pixel for pixel with the model:
// every fill style, raster ops and plane masks, patterns of rotatable and
// other widths anchored at the pattern origin, clips of several boxes.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

// One row describes a pattern and the span filler that validation should install for it. runCase
// builds the pattern from the style and size; the filler name is compared with the journal only
// for a plain copy to all planes, since other raster ops may lead to another function.
struct FillCase {
    const char *name;
    int fillStyle;
    int patternWidth, patternHeight;  // 0: a tile given as a pixel
    const char *filler;               // the filler validation must choose (GXcopy, all planes)
};

// The widths sit on both sides of the rule for the fast fillers: a pattern row must repeat evenly
// within 32 bits. At depth 8 that allows tiles 1, 2 or 4 pixels wide, while 3 does not divide and
// 8 is too wide. Stipples have one bit per pixel, so 8, 16 and 32 qualify but 5, 6 and 33 do not.
const FillCase fillCases[] = {
    {"solid", FillSolid, 0, 0, "cfbSolidSpansCopy"},
    {"tile 4 wide", FillTiled, 4, 3, "cfbTile32FSCopy"},
    {"tile 2 wide", FillTiled, 2, 5, "cfbTile32FSCopy"},
    {"tile 1 wide", FillTiled, 1, 2, "cfbTile32FSCopy"},
    {"tile 3 wide", FillTiled, 3, 4, "cfbUnnaturalTileFS"},
    {"tile 8 wide", FillTiled, 8, 8, "cfbUnnaturalTileFS"},
    {"tile as a pixel", FillTiled, 0, 0, "cfbUnnaturalTileFS"},
    {"stipple 32 wide", FillStippled, 32, 3, "cfb8Stipple32FS"},
    {"stipple 8 wide", FillStippled, 8, 5, "cfb8Stipple32FS"},
    {"stipple 5 wide", FillStippled, 5, 3, "cfbUnnaturalStippleFS"},
    {"stipple 33 wide", FillStippled, 33, 2, "cfbUnnaturalStippleFS"},
    {"opaque stipple 16 wide", FillOpaqueStippled, 16, 4, "cfb8OpaqueStipple32FS"},
    {"opaque stipple 1 wide", FillOpaqueStippled, 1, 1, "cfb8OpaqueStipple32FS"},
    {"opaque stipple 6 wide", FillOpaqueStippled, 6, 7, "cfbUnnaturalStippleFS"},
};

struct RopCase {
    int alu;
    uint32_t planemask;
};
// The first entry is the only one that also checks the filler's name. The partial masks show
// whether protected planes survive: GXset with 0xf0 must set the upper four bits and keep the
// lower four.
const RopCase ropCases[] = {{GXcopy, ~0u}, {GXxor, ~0u},    {GXand, 0xff},  {GXequiv, ~0u},
                            {GXcopy, 0x3c}, {GXorReverse, 0xa5}, {GXinvert, 0x0f}, {GXset, 0xf0}};

class FillSpans : public ServerFixture {
protected:
    // A drawable to fill, with its pixels as an image in the coordinates
    // spans use (screen coordinates for the window).
    struct Target {
        DrawablePtr draw;
        int originX, originY;
    };

    // Where the target's pixels live: its own memory, or the frame buffer.
    PixmapPtr store() {
        // This depends on the target, so runCase has to set it before the first snapshot or
        // restore. For a window the image is the whole screen, which also reveals drawing outside
        // the window.
        return t.draw->type == DRAWABLE_PIXMAP ? reinterpret_cast<PixmapPtr>(t.draw)
                                               : server::FrameBuffer(screen);
    }
    Image8 snapshot() { return readPixmap(store()); }
    void restore(const Image8 &img) { writePixmap(store(), img); }

    void runCase(const FillCase &fc, const RopCase &rc, bool onWindow, uint32_t seed);

    Target t{};
};

void FillSpans::runCase(const FillCase &fc, const RopCase &rc, bool onWindow, uint32_t seed) {
    Rng rng(seed);
    if (onWindow) {
        WindowPtr w = server::CreateWindow(screen->root, 13, 7, 50, 30, 0, InputOutput);
        server::MapWindow(w);
        // Spans for a window are given in screen coordinates, so its position becomes the origin
        // added to spans, clip and pattern alike. A pixmap uses 0, 0, and the same model code then
        // serves both.
        t = {&w->drawable, w->drawable.x, w->drawable.y};
    } else {
        t = {&makePixmap(45, 26)->drawable, 0, 0};
    }

    server::GCValues v;
    v.function = rc.alu;
    v.planemask = rc.planemask;
    v.foreground = rng.next() & 0xff;
    v.background = rng.next() & 0xff;
    v.fillStyle = fc.fillStyle;
    // Negative origins are included, so the pattern's phase has to wrap correctly to the left and
    // above as well.
    v.tsXOrigin = rng.range(-9, 9);
    v.tsYOrigin = rng.range(-9, 9);
    uint32_t mask = GCFunction | GCPlaneMask | GCForeground | GCBackground | GCFillStyle |
                    GCTileStipXOrigin | GCTileStipYOrigin;
    Image8 tile;
    Bitmap stipple;
    if (fc.fillStyle == FillTiled && fc.patternWidth) {
        tile = noiseImage(fc.patternWidth, fc.patternHeight, seed + 1);
        v.tile = makePixmap(fc.patternWidth, fc.patternHeight);
        writePixmap(v.tile, tile);
        mask |= GCTile;
    } else if (fc.fillStyle == FillTiled) {
        v.tile = nullptr;  // a tile of the foreground pixel
        mask |= GCTile;
    }
    if (fc.fillStyle == FillStippled || fc.fillStyle == FillOpaqueStippled) {
        stipple = noiseBitmap(fc.patternWidth, fc.patternHeight, seed + 2);
        v.stipple = makePixmap(fc.patternWidth, fc.patternHeight, 1);
        writeBitmap(v.stipple, stipple);
        mask |= GCStipple;
    }
    GCPtr gc = makeGC(t.draw, mask, v);
    ASSERT_NE(gc, nullptr);
    if (v.tile) server::DestroyPixmap(v.tile);  // the GC holds its own reference
    if (v.stipple) server::DestroyPixmap(v.stipple);

    // Three overlapping clip rectangles, relative to a clip origin.
    const xRectangle clipRects[] = {{0, 0, 20, 9}, {8, 4, 30, 12}, {-3, 15, 12, 20}};
    const int clipX = rng.range(-2, 6), clipY = rng.range(-2, 4);
    server::SetClipRects(gc, clipX, clipY, clipRects);
    server::ValidateGC(t.draw, gc);

    const uint8_t fg = uint8_t(v.foreground), bg = uint8_t(v.background);
    // The snapshot is taken only for its size, which differs between pixmap and screen. Different
    // seed offsets keep tile, stipple and background from being the same noise.
    Image8 before = noiseImage(snapshot().width, snapshot().height, seed + 3);
    restore(before);

    // Spans in the coordinates the vector takes (screen for the window),
    // several leaving the drawable, some empty.
    std::vector<DDXPointRec> pts;
    std::vector<int> widths;
    for (int i = 0; i < 24; ++i) {
        pts.push_back({int16_t(t.originX + rng.range(-8, 44)), int16_t(t.originY + rng.range(-4, 29))});
        // A width of 0 or less must draw nothing; the model gets this from its inner loop, which
        // then does not run.
        widths.push_back(rng.range(-2, 40));
    }

    ClipModel clip;
    // The rectangles are moved by the target's origin and the clip origin. For the window at x 13
    // with a clip origin of 2, the rectangle {8, 4, 30, 12} covers columns 23 to 52.
    for (const xRectangle &r : clipRects)
        clip.boxes.push_back(BoxRec{int16_t(t.originX + clipX + r.x), int16_t(t.originY + clipY + r.y),
                                    int16_t(t.originX + clipX + r.x + r.width),
                                    int16_t(t.originY + clipY + r.y + r.height)});
    const int drawW = t.draw->width, drawH = t.draw->height;
    const int patX = t.originX + v.tsXOrigin, patY = t.originY + v.tsYOrigin;
    Image8 expected = before;
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (int k = 0; k < widths[i]; ++k) {
            const int x = pts[i].x + k, y = pts[i].y;
            if (x < t.originX || y < t.originY || x >= t.originX + drawW || y >= t.originY + drawH ||
                !clip.contains(x, y))
                continue;
            // The pixel comes from the image being built, not from the one before, because spans
            // may overlap and each acts on the result of the last. With GXxor and a solid fill, a
            // pixel covered twice gets its old value back.
            uint8_t &d = expected.at(x, y);
            switch (fc.fillStyle) {
            case FillSolid: d = modelBlend(rc.alu, rc.planemask, fg, d); break;
            case FillTiled:
                d = modelBlend(rc.alu, rc.planemask, fc.patternWidth ? tileAt(tile, patX, patY, x, y) : fg, d);
                break;
            // A clear stipple bit leaves the pixel alone here, while the opaque style in the
            // default branch draws the background pixel for it.
            case FillStippled:
                if (stippleAt(stipple, patX, patY, x, y)) d = modelBlend(rc.alu, rc.planemask, fg, d);
                break;
            default:
                d = modelBlend(rc.alu, rc.planemask, stippleAt(stipple, patX, patY, x, y) ? fg : bg, d);
            }
        }

    // The journal starts right before the call, so the names checked below come from this fill and
    // not from setting up the GC or the pictures.
    startJournal();
    gc->ops->FillSpans(t.draw, gc, int(pts.size()), pts.data(), widths.data(), 0);
    const Image8 after = snapshot();
    EXPECT_EQ(firstDifference(expected, after), "");

    if (rc.alu == GXcopy && rc.planemask == ~0u) {
        auto names = journal().names();
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(fc.filler)), 1) << fc.filler;
    }

    // The general filler of the same style must leave exactly the same.
    const bool tiled = fc.fillStyle == FillTiled;
    // The general fillers are called directly with the same GC and spans, after the picture has
    // been put back. This ties the fast fillers to them even where validation would not choose
    // them. A solid fill has no pattern and is left out.
    if (fc.fillStyle != FillSolid) {
        restore(before);
        (tiled ? cfbUnnaturalTileFS : cfbUnnaturalStippleFS)(t.draw, gc, int(pts.size()), pts.data(),
                                                             widths.data(), 0);
        EXPECT_EQ(firstDifference(expected, snapshot()), "") << "general filler";
    }
    server::FreeGC(gc);
}

TEST_F(FillSpans, EveryStyleRasterOpAndPlaneMaskMatchesTheModel) {
    const uint64_t base = baseSeed(1);
    uint32_t n = 0;
    for (const FillCase &fc : fillCases)
        for (const RopCase &rc : ropCases)
            for (bool onWindow : {false, true}) {
                const uint32_t seed = uint32_t(base + n++);
                SCOPED_TRACE(::testing::Message() << fc.name << ", alu " << rc.alu << " pm 0x"
                                                  << std::hex << rc.planemask << std::dec
                                                  << (onWindow ? ", window" : ", pixmap")
                                                  << ", seed " << seed);
                if (verbose()) std::printf("%s alu %d seed %u\n", fc.name, rc.alu, seed);
                runCase(fc, rc, onWindow, seed);
                // A failed ASSERT inside runCase leaves only that function, so the loop has to ask
                // for it; going on would use a half-prepared case.
                if (HasFatalFailure()) return;
                server::ResetServer();
                // Each case runs on a new server, and the fixture's pointer has to follow, since
                // the next case creates its window on this screen.
                screen = server::AddScreen(screenConfig());
            }
}

// Every solid raster function, with the filler that validation chooses for
// its reduced kind.
TEST_F(FillSpans, SolidFillerFollowsTheReducedRasterOp) {
    PixmapPtr pix = makePixmap(16, 2);
    for (int alu = 0; alu < 16; ++alu) {
        server::GCValues v;
        v.function = alu;
        v.foreground = 0x6c;
        GCPtr gc = makeGC(&pix->drawable, GCFunction | GCForeground, v);
        server::ValidateGC(&pix->drawable, gc);
        Image8 before = noiseImage(16, 2, 77u + alu);
        writePixmap(pix, before);
        DDXPointRec pt{0, 1};
        int width = 16;
        gc->ops->FillSpans(&pix->drawable, gc, 1, &pt, &width, 1);
        Image8 expected = before;
        // Only row 1 is filled, across its full width; row 0 keeps its noise and shows that the
        // span did not spill over. No plane mask is given to the GC, so the model uses all planes.
        for (int x = 0; x < 16; ++x) expected.at(x, 1) = modelBlend(alu, ~0u, 0x6c, before.at(x, 1));
        EXPECT_EQ(firstDifference(expected, readPixmap(pix)), "") << "alu " << alu;
        server::FreeGC(gc);
    }
}

}  // namespace
}  // namespace em8::test
