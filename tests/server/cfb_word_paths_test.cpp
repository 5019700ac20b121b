// The renderer's word-at-a-time routines against its general pixel-by-pixel
// ones, on the same drawable and GC: fills of every style with patterns of
// word-sized and odd widths, raster ops and plane masks, spans starting and
// ending at every offset of a word; area copies within one pixmap in every
// direction, and between pixmaps.
#include <gtest/gtest.h>

#include "cfb/cfb_internal.h"
#include "support/raster_model.h"
#include "support/server_fixture.h"

namespace em8::test {
namespace {

// Runs the same drawing twice, once by the reference path and once by the fast one, and requires
// identical pixels. Neither result is compared with the raster model; the reference path's output
// is the standard. The tables of raster ops, fill patterns and moves are crossed with each other,
// and seeded random numbers supply colours, origins and spans. Since drawing changes the pixmap,
// and in some copies the source as well, the starting image has to be restored before each of the
// two runs.
struct RopCase {
    int alu;
    uint32_t planemask;
};
// Full masks are mixed with partial ones, since a partial mask makes even GXcopy or GXset depend
// on the old pixel. Pixels are 8 bits deep, so 0xff selects as much of them as ~0u.
const RopCase ropCases[] = {{GXcopy, ~0u},  {GXxor, ~0u},        {GXand, 0xff},
                            {GXequiv, ~0u}, {GXcopy, 0x3c},      {GXorReverse, 0xa5},
                            {GXinvert, 0x0f}, {GXnoop, ~0u},     {GXset, 0xf0},
                            {GXclear, ~0u}, {GXcopyInverted, 0x7e}, {GXnand, ~0u}};

struct Pattern {
    const char *name;
    int fillStyle;
    int width, height;  // 0: a solid fill, or a tile given as a pixel
};
// A tile pixel takes a byte and a stipple pixel a bit. Tile widths 1, 2, 4 and 8 and stipple
// widths 1, 8, 16 and 32 are powers of two and repeat evenly within aligned groups of pixels; 3,
// 5, 7, 24, 40 and 300 do not. The 300 tile is also wider than the 97-pixel target.
const Pattern patterns[] = {
    {"solid", FillSolid, 0, 0},           {"tile pixel", FillTiled, 0, 0},
    {"tile 1", FillTiled, 1, 3},          {"tile 2", FillTiled, 2, 2},
    {"tile 4", FillTiled, 4, 5},          {"tile 8", FillTiled, 8, 3},
    {"tile 3", FillTiled, 3, 4},          {"tile 300", FillTiled, 300, 2},
    {"stipple 32", FillStippled, 32, 3},  {"stipple 8", FillStippled, 8, 2},
    {"stipple 16", FillStippled, 16, 4},  {"stipple 5", FillStippled, 5, 3},
    {"stipple 40", FillStippled, 40, 2},  {"opaque 32", FillOpaqueStippled, 32, 3},
    {"opaque 1", FillOpaqueStippled, 1, 1}, {"opaque 24", FillOpaqueStippled, 24, 5},
    {"opaque 7", FillOpaqueStippled, 7, 6},
};

class WordPaths : public ServerFixture {};

TEST_F(WordPaths, FillsMatchTheGeneralRoutine) {
    Rng rng(baseSeed(51));
    // An odd width, so the last pixels of a row do not fill a whole word.
    PixmapPtr pix = makePixmap(97, 21);
    const Image8 before = noiseImage(97, 21, rng.next());
    for (const Pattern &p : patterns)
        for (const RopCase &rc : ropCases) {
            SCOPED_TRACE(testing::Message() << p.name << ", alu " << rc.alu << ", planes "
                                            << rc.planemask);
            server::GCValues v;
            v.function = rc.alu;
            v.planemask = rc.planemask;
            v.foreground = rng.next() & 0x1ff;  // bits above the depth decide nothing
            v.background = rng.next() & 0xff;
            v.fillStyle = p.fillStyle;
            // Origins may be negative, so finding the pattern column and row has to wrap correctly
            // below zero.
            v.tsXOrigin = rng.range(-40, 40);
            v.tsYOrigin = rng.range(-9, 9);
            uint32_t mask = GCFunction | GCPlaneMask | GCForeground | GCBackground | GCFillStyle |
                            GCTileStipXOrigin | GCTileStipYOrigin;
            PixmapPtr pattern = nullptr;
            if (p.fillStyle == FillTiled) {
                if (p.width) {
                    pattern = makePixmap(p.width, p.height);
                    writePixmap(pattern, noiseImage(p.width, p.height, rng.next()));
                }
                // Stays null for the entry of width 0. With GCTile in the mask, that is how the
                // tile given as a pixel is requested.
                v.tile = pattern;
                mask |= GCTile;
            } else if (p.fillStyle != FillSolid) {
                pattern = makePixmap(p.width, p.height, 1);
                writeBitmap(pattern, noiseBitmap(p.width, p.height, rng.next()));
                v.stipple = pattern;
                mask |= GCStipple;
            }
            GCPtr gc = makeGC(&pix->drawable, mask, v);
            ASSERT_NE(gc, nullptr);
            // The GC keeps using the pattern, so it must hold its own reference; only the local
            // one is released.
            if (pattern) server::DestroyPixmap(pattern);
            // Leaves a gap at x 60 to 69 in the top band, and rows 8 and 9 wholly outside, so the
            // spans on those two rows must draw nothing.
            const xRectangle clip[] = {{0, 0, 60, 8}, {70, 0, 27, 8}, {3, 10, 90, 11}};
            server::SetClipRects(gc, 0, 0, clip);
            server::ValidateGC(&pix->drawable, gc);

            // Every start offset within a word, every length up to two words
            // and a few long ones, some running off either side.
            std::vector<DDXPointRec> points;
            std::vector<int> widths;
            for (int y = 0; y < 21; ++y) {
                points.push_back({int16_t(rng.range(-6, 90)), int16_t(y)});
                // The first 17 rows get short spans and the last four long ones, which can run
                // past the right edge from any start.
                widths.push_back(y < 17 ? rng.range(1, 17) : rng.range(30, 110));
            }
            writePixmap(pix, before);
            cfb::fillSpansForState(&pix->drawable, gc, int(points.size()), points.data(),
                                   widths.data(), cfb::FillPath::reference);
            const Image8 want = readPixmap(pix);
            // Puts back the same starting pixels, since the raster ops may combine with what the
            // first run left behind.
            writePixmap(pix, before);
            cfb::fillSpansForState(&pix->drawable, gc, int(points.size()), points.data(),
                                   widths.data(), cfb::FillPath::fast);
            EXPECT_EQ(firstDifference(want, readPixmap(pix)), "");
            server::FreeGC(gc);
        }
}

TEST_F(WordPaths, CopiesMatchTheGeneralRoutine) {
    Rng rng(baseSeed(52));
    PixmapPtr pix = makePixmap(83, 40);
    PixmapPtr other = makePixmap(50, 31);
    const Image8 before = noiseImage(83, 40, rng.next());
    const Image8 otherBefore = noiseImage(50, 31, rng.next());
    struct Move {
        int dx, dy;
    };
    // Each move is destination minus source. Within one pixmap the sign decides the safe order:
    // moving down by 1 needs the bottom rows copied first, and moving right by 1 needs each row
    // copied from its right end, or source pixels are overwritten before they are read.
    const Move moves[] = {{0, 0},  {1, 0},   {-1, 0}, {0, 1},  {0, -1}, {5, 3},
                          {-5, 3}, {5, -3},  {-5, -3}, {17, 0}, {-9, 0}, {0, 12}};
    for (const RopCase &rc : ropCases)
        for (const Move &m : moves)
            for (const bool fromOther : {false, true}) {
                SCOPED_TRACE(testing::Message() << "alu " << rc.alu << ", planes " << rc.planemask
                                                << ", move " << m.dx << "," << m.dy
                                                << (fromOther ? ", from another pixmap" : ""));
                server::GCValues v;
                v.function = rc.alu;
                v.planemask = rc.planemask;
                GCPtr gc = makeGC(&pix->drawable, GCFunction | GCPlaneMask, v);
                ASSERT_NE(gc, nullptr);
                // A clip of several bands and boxes, so that rows and boxes
                // are visited in order.
                const xRectangle clip[] = {{2, 1, 30, 10}, {40, 1, 41, 10}, {0, 14, 83, 9},
                                           {10, 25, 20, 14}, {35, 25, 40, 14}};
                server::SetClipRects(gc, 0, 0, clip);
                server::ValidateGC(&pix->drawable, gc);
                DrawablePtr src = fromOther ? &other->drawable : &pix->drawable;
                // The source area spans x 4 to 73 and y 3 to 36. That fits the 83 by 40 pixmap but
                // overruns the 50 by 31 one, so copies from the latter have only part of their
                // source. Some moves also push the destination off an edge: 17 to the right ends
                // at x 90.
                const int sx = 4, sy = 3, w = 70, h = 34;
                auto run = [&](cfb::CopyPath path) {
                    // In the same-pixmap case this is the source too, so without the reset the
                    // second run would copy pixels already moved by the first.
                    writePixmap(pix, before);
                    writePixmap(other, otherBefore);
                    RegionPtr exposed = cfb::copyArea(src, &pix->drawable, gc, sx, sy, w, h,
                                                      sx + m.dx, sy + m.dy, path);
                    // The exposed region may be null. It is released without being compared; only
                    // the pixels count here.
                    if (exposed) miRegionDestroy(exposed);
                    return readPixmap(pix);
                };
                const Image8 want = run(cfb::CopyPath::reference);
                EXPECT_EQ(firstDifference(want, run(cfb::CopyPath::fast)), "");
                server::FreeGC(gc);
            }
}

}  // namespace
}  // namespace em8::test
