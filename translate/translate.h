// Module-private interface of the colour translation, shared by gc/ and
// ops/: the table validation and its revalidation rule, span translation,
// the per-pixel row loop, the target foreground update and scratch storage
// for clipped span lists.  Nothing here is exported.
#pragma once

#include <cstddef>
#include <cstdint>

#include "em8to24_private.h"

// Finds the colormap of a window and rebuilds lookup from it when it is not
// the colormap the table was last built from.  For a pixmap, an undrawable
// or InputOnly window, a window without colormap or with a colormap id that
// is not found, nothing changes.
void validateColormap(DrawablePtr pDraw);

// The revalidation rule: the table stands for the drawable last confirmed
// as long as the table still claims a colormap.
inline void revalidateFor(DrawablePtr pDraw) {
    if (pDraw->serialNumber != lastDrawableSerial || pLastMap == nullptr)
        validateColormap(pDraw);
}

// Reads width 8-bit pixels at (x, y) of the frame buffer memory base (rows
// stride bytes apart, screen coordinates), translates them through lookup
// and hands them to the target GC's SetSpans at the same (x, y).  Ends the
// server when the translate buffer cannot grow.  Width 0 still sends one
// empty span.
void translateSpan(DrawablePtr pTargetDraw, GCPtr pTargetGC, const uint8_t *base, int stride,
                   int x, int y, int width);

// dst[i] = table[src[i]] for i < width.  translateRow is the fast loop;
// translateRowReference is the plain one the fast one is checked against
// (in the tests' archive of the module only).
void translateRow(const uint8_t *src, uint32_t *dst, int width, const uint32_t *table);
void translateRowReference(const uint8_t *src, uint32_t *dst, int width, const uint32_t *table);

// Brings the target GC's foreground to lookup[pixel & 0xff]; only when it
// changes is fgPixel written and the target GC's ValidateGC called with
// GCForeground and the target drawable.
void updateTargetForeground(GCPtr pTargetGC, DrawablePtr pTargetDraw, uint32_t pixel);

// Scratch arrays for a clipped span list of n × m entries (n spans, at most
// m pieces each): on the stack up to kStackEntries, from Xalloc beyond.
// A count that overflows or heap storage that cannot be had leave the
// scratch unobtained (obtained() false); a count of zero or less gives an
// obtained scratch of no entries.  Lives for one call.
class SpanScratch {
public:
    static constexpr int kStackEntries = 512;

    SpanScratch(int n, int m);
    ~SpanScratch();
    SpanScratch(const SpanScratch &) = delete;
    SpanScratch &operator=(const SpanScratch &) = delete;

    bool obtained() const { return points_ != nullptr; }
    DDXPointPtr points() const { return points_; }
    int *widths() const { return widths_; }
    // Number of entries of each array (0 when not obtained).
    std::size_t entries() const { return entries_; }
    bool onHeap() const { return heap_ != nullptr; }

private:
    DDXPointRec stackPoints_[kStackEntries];
    int stackWidths_[kStackEntries];
    void *heap_ = nullptr;
    DDXPointPtr points_ = nullptr;
    int *widths_ = nullptr;
    std::size_t entries_ = 0;
};
