// Glyphs drawn straight into the 8-bit frame buffer, when that is exactly
// what pushing their bitmaps through the GC would do: solid fills (poly
// text with the GC's raster function and plane mask, image text's box and
// glyphs as copies on the plane mask) on an 8-bit drawable whose GC's
// FillSpans slot reaches the renderer.  Each glyph's rows are expanded
// eight pixels at a time into the rows of every composite-clip rectangle
// they cross; image text whose glyphs lie in their cells (a terminal's
// fixed-width font) is written row by row across the string, foreground
// and background together.  The work is charged to the request's budget.
// Otherwise, and as the reference the direct routine is checked against,
// glyphs go through PushPixels and FillSpans.
#pragma once

#include <optional>

#include "cfb/raster.h"
#include "mi/span_emit.h"

namespace em8::draw {

// The frame buffer, clip and raster ops of one glyph request.
class DirectGlyphs {
public:
    // Nothing when the request must take the general routine.  image: for
    // image text, which ignores the GC's function and fill style.
    static std::optional<DirectGlyphs> forGC(DrawablePtr pDraw, GCPtr pGC, bool image);

    // Poly text: the glyphs' ink, the first origin at (x, y) (drawable
    // coordinates).
    void poly(long x, long y, unsigned nglyph, const CharInfoPtr *ppci) const;
    // Image text: the box x1 .. x2 by y - ascent .. y + descent in the
    // background, then the ink in the foreground; both in one pass when
    // every glyph lies within its cell.
    void image(long x, long y, long x1, long x2, int ascent, int descent, unsigned nglyph,
               const CharInfoPtr *ppci) const;

private:
    DirectGlyphs() = default;
    // The pixels' new values as (d & and) ^ xor, eight at a time.
    struct Ink {
        uint64_t andBits = 0, xorBits = 0;
    };
    // Each glyph's ink from origin x on (screen coordinates).
    void glyphs(long x, long y, unsigned nglyph, const CharInfoPtr *ppci, Ink ink) const;
    void box(long x1, long y1, long x2, long y2, Ink ink) const;
    // Image text in one pass when every glyph lies in its cell; false,
    // having drawn nothing, otherwise.
    bool cells(long x, long y, int ascent, int descent, unsigned nglyph,
               const CharInfoPtr *ppci) const;
    // Calls piece(x1, x2, y1, y2) for each part of the box inside the
    // composite clip and the raster (screen coordinates, ends exclusive).
    template <class Piece>
    void clipped(long x1, long y1, long x2, long y2, Piece piece) const;

    cfb::Raster raster_;
    RegionPtr clip_ = nullptr;
    Origin origin_;
    Ink fg_, bg_;
    uint64_t planes_ = 0;  // image text: the plane mask in every byte
};

}  // namespace em8::draw
