/*
 * Collects the runs of a drawing request, clipped to a box, and passes them to the GC's FillSpans
 * slot. Runs enter through addRun, which trims and charges them, and may be merged along the way;
 * fill merges what is left and streams it through a SpanSink, whose buffer goes out when full and
 * on destruction. Run storage circulates through one static pool and the work counters are static
 * too, so this relies on drawing from a single thread. GCOverride stands apart: set components,
 * call apply, draw, and let the destructor restore them.
 */
#include "mi/span_emit.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "mi/draw_budget.h"
#include "mi/draw_work.h"
#include "observe/journal.h"

namespace em8::draw {

DrawWork &drawWork() {
    static DrawWork work;
    return work;
}

Origin drawOrigin(DrawablePtr pDraw, GCPtr pGC) {
    if (!pGC->miTranslate) return {};
    return {pDraw->x, pDraw->y};
}

std::vector<PointL> screenPoints(DrawablePtr pDraw, GCPtr pGC, int mode, int npt,
                                 const DDXPointRec *ppt) {
    std::vector<PointL> out;
    // The count is tested before the cast below, where a negative npt would turn into an enormous
    // reservation.
    if (npt <= 0 || !ppt) return out;
    out.reserve(static_cast<std::size_t>(npt));
    forEachScreenPoint(drawOrigin(pDraw, pGC), mode, npt, ppt, [&out](PointL p) {
        out.push_back(p);
        return true;
    });
    return out;
}

ClipBox clipExtents(DrawablePtr pDraw, GCPtr pGC) {
    ClipBox box;
    const cfbPrivGC *priv = nullptr;
    if (pGC->devPrivates && cfbGCPrivateIndex >= 0)
        priv = static_cast<const cfbPrivGC *>(pGC->devPrivates[cfbGCPrivateIndex]);
    if (priv && priv->pCompositeClip) {
        const RegionRec *clip = priv->pCompositeClip;
        // A region with null data is a single rectangle held in extents, so only non-null data
        // with zero rectangles means empty; the default box, all zeros, then reports empty().
        if (clip->data && clip->data->numRects == 0) return box;  // empty
        box = {clip->extents.x1, clip->extents.y1, clip->extents.x2, clip->extents.y2};
    } else {
        Origin o = drawOrigin(pDraw, pGC);
        box = {o.x, o.y, o.x + pDraw->width, o.y + pDraw->height};
    }
    // Keeps later casts to int16_t lossless: a drawable at x 32760 and 100 wide would end at 32860
    // and is cut to 32767. One wholly out of range ends up with x1 >= x2, which counts as empty.
    box.x1 = std::max<long>(box.x1, INT16_MIN);
    box.y1 = std::max<long>(box.y1, INT16_MIN);
    box.x2 = std::min<long>(box.x2, INT16_MAX);
    box.y2 = std::min<long>(box.y2, INT16_MAX);
    return box;
}

namespace {

using Run = Coverage::Run;

bool before(const Run &a, const Run &b) {
    return a.y != b.y ? a.y < b.y : a.x1 < b.x1;
}

// Joins touching runs (and overlapping ones when mergeOverlaps) of sorted
// runs, in place.
void join(std::vector<Run> &runs, bool mergeOverlaps) {
    // The write position never passes the run being read, so compacting in place is sound. For
    // [0,5) [3,8) [8,10) on one row, merging overlaps gives [0,10); without it the result is [0,5)
    // [3,10), and pixels 3 and 4 are still drawn twice.
    std::size_t kept = 0;
    for (const Run &r : runs) {
        Run *last = kept > 0 ? &runs[kept - 1] : nullptr;
        bool joins =
            last && last->y == r.y && (mergeOverlaps ? r.x1 <= last->x2 : r.x1 == last->x2);
        if (joins)
            last->x2 = std::max(last->x2, r.x2);
        else
            runs[kept++] = r;
    }
    runs.resize(kept);
}

// Runs a coverage collects before its first merge.
constexpr std::size_t kFirstMerge = 4096;

// Run storage of coverages that have ended, for those to come.  The
// server draws on one thread; storage grown far by one huge request is
// let go rather than kept.
class RunPool {
public:
    std::vector<Run> take() {
        if (spare_.empty()) return {};
        std::vector<Run> v = std::move(spare_.back());
        spare_.pop_back();
        return v;
    }
    void giveBack(std::vector<Run> &&v) {
        constexpr std::size_t kKeepRuns = std::size_t{1} << 14, kKeepVectors = 8;
        // On an early return v has not been moved from, so the caller's vector still owns its
        // storage and frees it.
        if (v.capacity() == 0 || v.capacity() > kKeepRuns || spare_.size() >= kKeepVectors) return;
        v.clear();
        spare_.push_back(std::move(v));
    }

private:
    std::vector<std::vector<Run>> spare_;
};

RunPool &runPool() {
    static RunPool pool;
    return pool;
}

}  // namespace

Coverage::Coverage(const ClipBox &clip, Overlaps overlaps)
    : clip_(clip), overlaps_(overlaps), runs_(runPool().take()) {}

Coverage::~Coverage() {
    runPool().giveBack(std::move(runs_));
}

Coverage::Coverage(const Coverage &other)
    : clip_(other.clip_), overlaps_(other.overlaps_), runs_(runPool().take()),
      mergedCount_(other.mergedCount_), saturated_(other.saturated_), sorted_(other.sorted_) {
    runs_.assign(other.runs_.begin(), other.runs_.end());
}

Coverage &Coverage::operator=(const Coverage &other) {
    if (this == &other) return *this;
    clip_ = other.clip_, overlaps_ = other.overlaps_;
    runs_.assign(other.runs_.begin(), other.runs_.end());
    mergedCount_ = other.mergedCount_, saturated_ = other.saturated_, sorted_ = other.sorted_;
    return *this;
}

void Coverage::addRun(long y, long x1, long x2) {
    if (saturated_ || y < clip_.y1 || y >= clip_.y2) return;
    x1 = std::max(x1, clip_.x1);
    x2 = std::min(x2, clip_.x2);
    // Charged after trimming, so runs outside the clip box cost nothing; a refused charge drops
    // the run.
    if (x1 >= x2 || !chargeWork(1)) return;
    const Run r{static_cast<int>(y), static_cast<int>(x1), static_cast<int>(x2)};
    if (sorted_ && !runs_.empty() && before(r, runs_.back())) sorted_ = false;
    runs_.push_back(r);
    // Doubling keeps the sorting cost in proportion to the runs added: if a merge leaves 3000
    // runs, the next waits for 6000. Coverages that draw each overlap never compact here, so they
    // never become saturated.
    if (overlaps_ == Overlaps::drawOnce && runs_.size() >= std::max(kFirstMerge, 2 * mergedCount_))
        compact();
    DrawWork &work = drawWork();
    work.peakRuns = std::max(work.peakRuns, static_cast<std::int64_t>(runs_.size()));
}

void Coverage::merge() const {
    if (!sorted_) std::sort(runs_.begin(), runs_.end(), before);
    // Still true after the join, which keeps the row and left edge of the first run in each group.
    sorted_ = true;
    join(runs_, overlaps_ == Overlaps::drawOnce);
}

// Saturation can be decided by counting because merged runs of full width cannot share a row: as
// many of them as the box has rows must cover every row.
void Coverage::compact() {
    merge();
    mergedCount_ = runs_.size();
    // One run per row, each the whole width of the clip box.
    saturated_ = runs_.size() == static_cast<std::size_t>(clip_.y2 - clip_.y1) &&
                 std::all_of(runs_.begin(), runs_.end(),
                             [this](const Run &r) { return r.x1 == clip_.x1 && r.x2 == clip_.x2; });
}

std::vector<Coverage::Run> Coverage::merged() const {
    merge();
    return runs_;
}

void Coverage::fill(DrawablePtr pDraw, GCPtr pGC) const {
    if (runs_.empty()) return;
    merge();
    // Handed over in batches so that one request never needs one huge
    // array in the filler.
    SpanSink out(pDraw, pGC);
    for (const Run &r : runs_) out.add(r.y, r.x1, r.x2);
}

void SpanSink::flush() {
    if (n_ == 0) return;
    // No charge is made here, unlike in SpanBatch, because addRun has already charged a Coverage's
    // runs.
    drawWork().spans += n_;
    pGC_->ops->FillSpans(pDraw_, pGC_, n_, points_, widths_, TRUE);
    n_ = 0;
}

void recordCall(const char *name, std::initializer_list<std::intptr_t> args) {
    if (!observe::recording()) return;
    observe::Entry e;
    e.name = name;
    e.args.assign(args);
    observe::journal().record(std::move(e));
}

void GCOverride::foreground(uint32_t pixel) {
    // Only the first call saves the old value, so after foreground(7) and foreground(9) on a GC
    // that held 5, the destructor restores 5.
    if (!savedFg_) savedFg_ = true, oldFg_ = pGC_->fgPixel;
    if (pGC_->fgPixel != pixel) pGC_->fgPixel = pixel, pending_ |= GCForeground;
}

void GCOverride::function(int alu) {
    if (!savedAlu_) savedAlu_ = true, oldAlu_ = pGC_->alu;
    if (pGC_->alu != alu) pGC_->alu = static_cast<uint8_t>(alu), pending_ |= GCFunction;
}

void GCOverride::fillStyle(int style) {
    if (!savedFill_) savedFill_ = true, oldFill_ = static_cast<int>(pGC_->fillStyle);
    if (static_cast<int>(pGC_->fillStyle) != style)
        pGC_->fillStyle = static_cast<unsigned>(style) & 3u, pending_ |= GCFillStyle;
}

// The setters only write GC fields; drawing must wait for this call, which lets the renderer
// derive its state from them.
void GCOverride::apply() {
    if (!pending_) return;
    pGC_->funcs->ValidateGC(pGC_, pending_, pDraw_);
    changed_ |= pending_;
    pending_ = 0;
}

GCOverride::~GCOverride() {
    // The old values must be back before ValidateGC runs below, or the renderer would derive its
    // state from the temporary ones again.
    if (savedFg_) pGC_->fgPixel = oldFg_;
    if (savedAlu_) pGC_->alu = static_cast<uint8_t>(oldAlu_);
    if (savedFill_) pGC_->fillStyle = static_cast<unsigned>(oldFill_) & 3u;
    // Only components that were validated with their temporary value need
    // the renderer to re-derive its state.
    if (changed_) pGC_->funcs->ValidateGC(pGC_, changed_, pDraw_);
}

}  // namespace em8::draw
