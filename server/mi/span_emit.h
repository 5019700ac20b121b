// Collecting the pixels of one drawing request as spans and handing them to
// the GC's own FillSpans slot.  Every shape routine rasterises into a
// Coverage in screen coordinates, limited to the clip box, so that huge or
// far-off requests cost no more than the visible area and no coordinate
// leaves the 16-bit range.  A Coverage normally merges what it collects, so
// a pixel covered by several parts of one request (joins, caps, crossing
// segments of a wide line) is drawn once; thin lines keep their overlaps,
// since the protocol draws a pixel of a thin line as many times as the
// line passes over it (crossings cancel under xor).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "host/services.h"

namespace em8::draw {

// A box in screen coordinates, x2 and y2 exclusive, wider than BoxRec so
// that arithmetic on it cannot wrap.
struct ClipBox {
    long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty() const { return x1 >= x2 || y1 >= y2; }
};

// What request coordinates must be moved by to become screen coordinates:
// the drawable's origin when the GC asks for translation, else nothing.
struct Origin {
    long x = 0, y = 0;
};
Origin drawOrigin(DrawablePtr pDraw, GCPtr pGC);

// A point of a request moved to screen coordinates, wide enough that the
// sum of relative coordinates or a far-off origin cannot wrap.
struct PointL {
    long x = 0, y = 0;
    bool operator==(const PointL &) const = default;
};

// The points of a point list in screen coordinates, resolving
// CoordModePrevious (each point relative to the one before).
std::vector<PointL> screenPoints(DrawablePtr pDraw, GCPtr pGC, int mode, int npt,
                                 const DDXPointRec *ppt);

// Calls visit(point) for each point of a point list in screen coordinates,
// in order, without storing them; stops early when visit returns false.
template <class Visit>
void forEachScreenPoint(Origin o, int mode, int npt, const DDXPointRec *ppt, Visit visit) {
    PointL cur{o.x, o.y};
    for (int i = 0; i < npt; ++i) {
        if (mode == CoordModePrevious && i > 0)
            cur = {cur.x + ppt[i].x, cur.y + ppt[i].y};
        else
            cur = {o.x + ppt[i].x, o.y + ppt[i].y};
        if (!visit(cur)) return;
    }
}

// The extents of the GC's composite clip (screen coordinates), or the
// drawable's own bounds when the GC carries no composite clip.  Always
// within the 16-bit coordinate range.
ClipBox clipExtents(DrawablePtr pDraw, GCPtr pGC);

// Pixels of one request, screen coordinates, as runs on rows.  A coverage
// that draws overlaps once merges what it holds whenever the runs added
// since the last merge outnumber those kept, so that it never holds much
// more than its merged runs (at most a few per row of the clip box),
// however many pieces a request lays over each other.
class Coverage {
public:
    enum class Overlaps { drawOnce, drawEach };
    explicit Coverage(const ClipBox &clip, Overlaps overlaps = Overlaps::drawOnce);
    ~Coverage();
    Coverage(const Coverage &other);
    Coverage &operator=(const Coverage &other);

    const ClipBox &clip() const { return clip_; }
    // Adds pixels x1 <= x < x2 of row y; the part outside the clip box is
    // dropped.
    void addRun(long y, long x1, long x2);
    void addPixel(long x, long y) { addRun(y, x, x + 1); }
    bool empty() const { return runs_.empty(); }
    void clear() { runs_.clear(), mergedCount_ = 0, saturated_ = false, sorted_ = true; }
    // Every pixel of the clip box is covered (known after a merge): nothing
    // added can change what is drawn, so callers may skip their pieces.
    bool saturated() const { return saturated_; }

    // The runs sorted by row and column, touching runs merged, and so are
    // overlapping ones unless each overlap is to be drawn.
    struct Run {
        int y, x1, x2;
    };
    std::vector<Run> merged() const;

    // Hands the merged runs to pGC->ops->FillSpans, sorted.
    void fill(DrawablePtr pDraw, GCPtr pGC) const;

private:
    void compact();
    // Sorts (unless the runs came in order) and joins the runs in place:
    // the pixels they stand for stay the same.
    void merge() const;

    ClipBox clip_;
    Overlaps overlaps_;
    // Storage taken from the coverages that came before and given back at
    // the end, so that a request allocates nothing once it has grown.
    mutable std::vector<Run> runs_;
    std::size_t mergedCount_ = 0;  // runs_ held this many after the last merge
    bool saturated_ = false;
    mutable bool sorted_ = true;  // runs_ is in row and column order
};

// Spans handed to a GC's FillSpans slot a batch at a time from a fixed
// buffer, in the order they are added (sorted, when the caller adds them
// row by row and left to right); a run that continues the one before it
// on its row is joined to it.  Runs must lie within the 16-bit range.
class SpanSink {
public:
    SpanSink(DrawablePtr pDraw, GCPtr pGC) : pDraw_(pDraw), pGC_(pGC) {}
    ~SpanSink() { flush(); }
    SpanSink(const SpanSink &) = delete;
    SpanSink &operator=(const SpanSink &) = delete;

    // Pixels x1 <= x < x2 of row y, x1 < x2.
    void add(long y, long x1, long x2) {
        if (n_ > 0 && points_[n_ - 1].y == y && points_[n_ - 1].x + widths_[n_ - 1] == x1) {
            widths_[n_ - 1] += static_cast<int>(x2 - x1);
            return;
        }
        if (n_ == kBatch) flush();
        points_[n_] = {static_cast<int16_t>(x1), static_cast<int16_t>(y)};
        widths_[n_++] = static_cast<int>(x2 - x1);
    }
    void flush();

private:
    static constexpr int kBatch = 512;
    DrawablePtr pDraw_;
    GCPtr pGC_;
    int n_ = 0;
    DDXPointRec points_[kBatch];
    int widths_[kBatch];
};

// Records a drawing routine's call in the journal.
void recordCall(const char *name, std::initializer_list<std::intptr_t> args);
inline std::intptr_t asArg(const void *p) {
    return reinterpret_cast<std::intptr_t>(p);
}

// Draws with some GC components temporarily replaced: the constructor sets
// them and revalidates the GC for the changed components; the destructor
// puts the old values back and revalidates again.  This is how the
// renderer (and a module above it) learns of the change.
class GCOverride {
public:
    GCOverride(GCPtr pGC, DrawablePtr pDraw) : pGC_(pGC), pDraw_(pDraw) {}
    GCOverride(const GCOverride &) = delete;
    GCOverride &operator=(const GCOverride &) = delete;
    ~GCOverride();

    void foreground(uint32_t pixel);
    void function(int alu);
    void fillStyle(int style);
    // Validates for the components changed since the last apply().
    void apply();

private:
    GCPtr pGC_;
    DrawablePtr pDraw_;
    uint32_t pending_ = 0;
    uint32_t changed_ = 0;
    bool savedFg_ = false, savedAlu_ = false, savedFill_ = false;
    uint32_t oldFg_ = 0;
    int oldAlu_ = 0, oldFill_ = 0;
};

}  // namespace em8::draw
