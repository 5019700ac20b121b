// The fill of one GC state, row piece by row piece: what the span fillers
// and the rectangle fill share.  Depth-8 rasters are filled eight pixels a
// word; depth 1, and stipples too wide or odd to hold in one word a row,
// pixel by pixel (the general routines, which are also the reference the
// word fillers are tested against).
#pragma once

#include "cfb/raster.h"
#include "cfb/row_words.h"

namespace em8::cfb {

// A tile lookup in screen coordinates: a pixmap anchored at (ox, oy), or
// one pixel everywhere.
struct TileLookup {
    Raster tile;
    int ox = 0, oy = 0;
    bool isPixel = true;
    uint32_t pixel = 0;

    uint32_t at(int x, int y) const {
        if (isPixel) return pixel;
        return tile.row(floorMod(y - oy, tile.height))[floorMod(x - ox, tile.width)];
    }
};

// A stipple lookup in screen coordinates; no stipple means all ones.
struct StippleLookup {
    Raster bits;
    int ox = 0, oy = 0;
    bool allOnes = true;

    bool at(int x, int y) const {
        if (allOnes) return true;
        return bitAt(bits, floorMod(x - ox, bits.width), floorMod(y - oy, bits.height));
    }
};

class RowFiller {
public:
    // dst = (dst & andBits) ^ xorBits, the reduced raster op of a solid fill.
    static RowFiller solid(const Raster &r, uint32_t andBits, uint32_t xorBits);
    static RowFiller tiled(const Raster &r, GCPtr pGC, const TileLookup &tile);
    static RowFiller stippled(const Raster &r, GCPtr pGC, const StippleLookup &stipple,
                              bool opaque);

    // Pixels x1 .. x2-1 of row y, already clipped to the raster.
    void operator()(int x1, int x2, int y) const {
        if (fast_)
            fastRow(x1, x2, y);
        else
            referenceRow(x1, x2, y);
    }
    // The general routine alone, whatever the raster.
    void reference(int x1, int x2, int y) const { referenceRow(x1, x2, y); }

private:
    enum class Kind { solid, tile, stipple };
    RowFiller(const Raster &r, Kind kind, int alu, uint32_t planemask)
        : r_(r), kind_(kind), alu_(alu), planemask_(planemask), rop_(alu, planemask) {}
    void fastRow(int x1, int x2, int y) const;
    void referenceRow(int x1, int x2, int y) const;
    void tileRow(uint8_t *row, int x1, int x2, int y) const;
    void stippleRow(uint8_t *row, int x1, int x2, int y) const;

    Raster r_;
    Kind kind_;
    int alu_;
    uint32_t planemask_;
    MergeRop rop_;
    bool fast_ = false;
    uint32_t and_ = 0, xor_ = 0;  // solid
    TileLookup tile_;
    StippleLookup stipple_;
    bool opaque_ = false;
    uint32_t fg_ = 0, bg_ = 0;
};

// The filler for the GC's current fill style, pattern and reduced raster op
// on a drawable.
RowFiller fillerForState(DrawablePtr pDraw, GCPtr pGC);

}  // namespace em8::cfb
