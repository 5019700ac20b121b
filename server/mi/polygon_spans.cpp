#include "mi/polygon_spans.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "mi/draw_budget.h"
#include "mi/draw_work.h"
#include "mi/poly_scan.h"
#include "mi/wide_line.h"

namespace em8::draw {
namespace {

// Vertices farther off than this are left to the general routine, so that
// every product below fits in 64 bits and every column in 32.
constexpr long kMaxCoordinate = long{1} << 24;

// An edge over the rows top <= y < end.  Its crossing with the current row
// lies at x = q + r / dy exactly, 0 <= r < dy; the pixel-centre rule draws
// from the first column at or after it, ceil(x).  Small, so that rows
// crossing many edges stream through them.
struct Edge {
    std::int32_t top, end;
    std::int32_t q, r, dy;
    std::int32_t stepQ, stepR;  // the move a row down: dx = stepQ * dy + stepR
    std::int32_t dir;           // +1 when the contour runs downward along it

    long column() const { return q + (r != 0); }
    void step() {
        q += stepQ, r += stepR;
        if (r >= dy) r -= dy, ++q;
    }
};

// Floor division and its remainder, 0 <= r < d for d > 0.
struct FloorDiv {
    long q, r;
};
FloorDiv floorDiv(long n, long d) {
    long q = n / d, r = n % d;
    if (r < 0) r += d, --q;
    return {q, r};
}

// Storage kept from one polygon to the next, so that a request allocates
// nothing once it has grown to the sizes the client draws.
struct Scratch {
    std::vector<PointL> points;  // sums of CoordModePrevious offsets
    std::vector<Edge> edges;
    std::vector<std::uint32_t> order;  // edges by top row, for many edges
    std::vector<std::uint32_t> rowFirst;
    std::vector<Edge> active;
    std::vector<int> counts;  // crossings per column, for rows with many
    bool inUse = false;
};

// Drops storage grown by one huge polygon, so that it does not stay held.
void release(Scratch &s) {
    constexpr std::size_t kKeep = std::size_t{1} << 14;
    auto trim = [](auto &v) {
        if (v.capacity() > kKeep) std::remove_reference_t<decltype(v)>().swap(v);
        v.clear();
    };
    trim(s.points), trim(s.edges), trim(s.order), trim(s.active);
    s.inUse = false;
}

// Rows with more active edges than this count their crossings per column
// instead of sorting them.
constexpr std::size_t kSortedCrossings = 48;

// The insides of one row, from its active edges sorted by column: between
// pairs of crossings (EvenOddRule) or where the winding number is not 0.
void emitSorted(const std::vector<Edge> &active, long row, bool evenOdd, const ClipBox &clip,
                SpanSink &out) {
    auto run = [&](long x1, long x2) {
        x1 = std::max(x1, clip.x1), x2 = std::min(x2, clip.x2);
        if (x1 < x2) out.add(row, x1, x2);
    };
    if (evenOdd) {
        for (std::size_t i = 0; i + 1 < active.size(); i += 2)
            run(active[i].column(), active[i + 1].column());
        return;
    }
    int winding = 0;
    long start = 0;
    for (const Edge &e : active) {
        const int before = winding;
        winding += e.dir;
        if (before == 0 && winding != 0) start = e.column();
        if (before != 0 && winding == 0) run(start, e.column());
    }
}

// The same for a row of many crossings: counted per column of the clip
// box (those left of it in its first, those right of it past its end),
// then the box walked once.  counts holds clip width + 1 zeros and is left
// so.
void emitCounted(const std::vector<Edge> &active, long row, bool evenOdd, const ClipBox &clip,
                 std::vector<int> &counts, SpanSink &out) {
    const long width = clip.x2 - clip.x1;
    for (const Edge &e : active)
        counts[static_cast<std::size_t>(std::clamp(e.column() - clip.x1, 0L, width))] +=
            evenOdd ? 1 : e.dir;
    int sum = 0;
    long start = -1;
    for (long i = 0; i < width; ++i) {
        sum += std::exchange(counts[static_cast<std::size_t>(i)], 0);
        const bool inside = evenOdd ? (sum & 1) != 0 : sum != 0;
        if (inside && start < 0) start = i;
        if (!inside && start >= 0) out.add(row, clip.x1 + start, clip.x1 + i), start = -1;
    }
    if (start >= 0) out.add(row, clip.x1 + start, clip.x2);
    counts[static_cast<std::size_t>(width)] = 0;
}

// The polygon's vertices in screen coordinates: the request's points
// moved by the origin, or (CoordModePrevious) the sums kept in storage.
struct Vertices {
    Origin o;
    const DDXPointRec *pts = nullptr;
    const PointL *sums = nullptr;
    std::size_t n = 0;

    std::size_t size() const { return n; }
    PointL operator[](std::size_t i) const {
        return sums ? sums[i] : PointL{o.x + pts[i].x, o.y + pts[i].y};
    }
};

// The edge from a to b (a.y < b.y) placed on row.
Edge edgeAt(PointL a, PointL b, long row, int dir) {
    const long dx = b.x - a.x, dy = b.y - a.y;
    const FloorDiv at = floorDiv(a.x * dy + (row - a.y) * dx, dy);
    // An edge over one row never steps (short edges are most of a small
    // round polygon's).
    const FloorDiv step = b.y - row > 1 ? floorDiv(dx, dy) : FloorDiv{0, 0};
    auto i32 = [](long v) { return static_cast<std::int32_t>(v); };
    return {i32(row), i32(b.y), i32(at.q), i32(at.r), i32(dy), i32(step.q), i32(step.r), dir};
}

// The request's points in screen coordinates (sums of CoordModePrevious
// offsets in storage); false when one is too far off.
bool screenVertices(Origin o, int mode, int count, const DDXPointRec *pts,
                    std::vector<PointL> &sums, Vertices &v) {
    v = {o, pts, nullptr, static_cast<std::size_t>(count)};
    if (mode != CoordModePrevious) return true;  // 16-bit points, 16-bit origin
    bool inRange = true;
    forEachScreenPoint(o, mode, count, pts, [&](PointL p) {
        if (std::labs(p.x) > kMaxCoordinate || std::labs(p.y) > kMaxCoordinate)
            return inRange = false;
        sums.push_back(p);
        return true;
    });
    v.sums = sums.data();
    return inRange;
}

// What one pass over the vertices tells: the columns and rows they span,
// a topmost vertex, and whether the outline goes down once and up once (a
// convex polygon does, and so may others): then every row crosses it
// exactly twice, once on each side, and is filled between the two under
// either rule.
struct Outline {
    long left, right, bottom;
    std::size_t top = 0;
    bool monotone = false;
};
Outline outlineOf(const Vertices &points) {
    const std::size_t n = points.size();
    PointL prev = points[n - 1];
    Outline o{prev.x, prev.x, prev.y};
    o.top = n - 1;
    long topY = prev.y;
    int changes = 0, first = 0, last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const PointL p = points[i];
        o.left = std::min(o.left, p.x), o.right = std::max(o.right, p.x);
        o.bottom = std::max(o.bottom, p.y);
        if (p.y < topY) topY = p.y, o.top = i;
        const int sign = (p.y > prev.y) - (p.y < prev.y);
        if (sign != 0) {
            changes += last != 0 && sign != last;
            first = first != 0 ? first : sign;
            last = sign;
        }
        prev = p;
    }
    o.monotone = changes + (last != first) <= 2;
    return o;
}

// The edges that reach rows of the clip box, each placed on the first of
// those rows.
void buildEdges(const Vertices &points, const ClipBox &clip, std::vector<Edge> &edges) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        PointL a = points[i], b = points[i + 1 == points.size() ? 0 : i + 1];
        if (a.y == b.y) continue;
        const int dir = a.y < b.y ? 1 : -1;
        if (dir < 0) std::swap(a, b);
        if (b.y <= clip.y1 || a.y >= clip.y2) continue;  // no row of the box
        edges.push_back(edgeAt(a, b, std::max(a.y, clip.y1), dir));
    }
}

// One side of a polygon monotone in rows, walked down from its top
// vertex one way round.
class Side {
public:
    Side(const Vertices &points, std::size_t top, bool forward)
        : p_(points), i_(top), forward_(forward) {}
    // The side's crossing with row, the rows coming in order.
    long columnAt(long row) {
        if (started_ && row < edge_.end) {
            edge_.step();
        } else {
            // The next edges down, skipping flat ones, to the one over row.
            for (std::size_t k = 0; k < p_.size() && edge_.end <= row; ++k) {
                const PointL a = p_[i_];
                i_ = forward_ ? (i_ + 1 == p_.size() ? 0 : i_ + 1) : (i_ == 0 ? p_.size() : i_) - 1;
                if (p_[i_].y > row) edge_ = edgeAt(a, p_[i_], row, 1);
            }
        }
        started_ = true;
        return edge_.column();
    }

private:
    const Vertices &p_;
    std::size_t i_;
    bool forward_;
    Edge edge_{};
    bool started_ = false;
};

void walkSides(const Vertices &points, const Outline &outline, const ClipBox &clip,
               SpanSink &out) {
    const long firstRow = std::max(clip.y1, points[outline.top].y);
    const long endRow = std::min(clip.y2, outline.bottom);
    Side a(points, outline.top, true), b(points, outline.top, false);
    for (long row = firstRow; row < endRow; ++row) {
        if (!chargeWork(3)) return;
        long x1 = a.columnAt(row), x2 = b.columnAt(row);
        if (x1 > x2) std::swap(x1, x2);
        x1 = std::max(x1, clip.x1), x2 = std::min(x2, clip.x2);
        if (x1 < x2) out.add(row, x1, x2);
    }
}

// Puts the edges in order of their top row: by a sort when they are few,
// else counted into rows (s.order then lists them, else it is empty).
void orderEdges(Scratch &s, const ClipBox &clip) {
    constexpr std::size_t kSorted = 256;
    if (s.edges.size() <= kSorted) {
        std::sort(s.edges.begin(), s.edges.end(),
                  [](const Edge &a, const Edge &b) { return a.top < b.top; });
        return;
    }
    const std::size_t rows = static_cast<std::size_t>(clip.y2 - clip.y1);
    s.rowFirst.assign(rows + 1, 0);
    for (const Edge &e : s.edges) ++s.rowFirst[static_cast<std::size_t>(e.top - clip.y1) + 1];
    for (std::size_t i = 1; i <= rows; ++i) s.rowFirst[i] += s.rowFirst[i - 1];
    s.order.resize(s.edges.size());
    for (std::uint32_t i = 0; i < s.edges.size(); ++i)
        s.order[s.rowFirst[static_cast<std::size_t>(s.edges[i].top - clip.y1)]++] = i;
}

void scanEdges(Scratch &s, bool evenOdd, const ClipBox &clip, SpanSink &out) {
    orderEdges(s, clip);
    const std::vector<Edge> &edges = s.edges;
    const bool counted = !s.order.empty();
    auto nth = [&](std::size_t i) -> const Edge & { return edges[counted ? s.order[i] : i]; };
    long firstRow = clip.y2, endRow = clip.y1;
    for (const Edge &e : edges) firstRow = std::min<long>(firstRow, e.top), endRow = std::max<long>(endRow, e.end);
    endRow = std::min(endRow, clip.y2);
    std::vector<Edge> &active = s.active;
    std::size_t next = 0;
    for (long row = firstRow; row < endRow; ++row) {
        // Edges end, new ones start, the others move on a row.
        std::size_t kept = 0;
        for (Edge &e : active)
            if (e.end > row) e.step(), active[kept++] = e;
        active.resize(kept);
        for (; next < edges.size() && nth(next).top <= row; ++next) active.push_back(nth(next));
        if (!chargeWork(1 + static_cast<std::int64_t>(active.size()))) return;
        if (active.size() > kSortedCrossings) {
            s.counts.resize(static_cast<std::size_t>(clip.x2 - clip.x1) + 1);
            emitCounted(active, row, evenOdd, clip, s.counts, out);
            continue;
        }
        // Kept in column order from row to row, so the sort has little to do.
        for (std::size_t i = 1; i < active.size(); ++i) {
            const Edge e = active[i];
            const long c = e.column();
            std::size_t j = i;
            for (; j > 0 && active[j - 1].column() > c; --j) active[j] = active[j - 1];
            active[j] = e;
        }
        emitSorted(active, row, evenOdd, clip, out);
    }
}

Scratch &sharedScratch() {
    static Scratch scratch;
    return scratch;
}

}  // namespace

bool fillPolygonDirect(DrawablePtr pDraw, GCPtr pGC, int mode, int count,
                       const DDXPointRec *pts) {
    if (count < 3 || !pts) return true;
    const ClipBox clip = clipExtents(pDraw, pGC);
    if (clip.empty()) return true;
    // A FillSpans that draws a polygon of its own would find the shared
    // storage in use: it gets storage of its own.
    Scratch local;
    Scratch &s = sharedScratch().inUse ? local : sharedScratch();
    s.inUse = true;
    s.points.clear(), s.edges.clear(), s.order.clear(), s.active.clear();
    Vertices v;
    if (!screenVertices(drawOrigin(pDraw, pGC), mode, count, pts, s.points, v)) {
        release(s);
        return false;
    }
    const Outline outline = outlineOf(v);
    // A shape wholly beside the clip box is not scanned row by row.
    if (outline.right >= clip.x1 - 1 && outline.left <= clip.x2) {
        ++drawWork().pieces;
        SpanSink out(pDraw, pGC);
        if (outline.monotone) {
            walkSides(v, outline, clip, out);
        } else {
            buildEdges(v, clip, s.edges);
            if (!s.edges.empty()) scanEdges(s, pGC->fillRule != WindingRule, clip, out);
        }
    }
    release(s);
    return true;
}

void fillPolygonReference(DrawablePtr pDraw, GCPtr pGC, int mode, int count,
                          const DDXPointRec *pts) {
    if (count < 3 || !pts) return;
    Coverage cov(clipExtents(pDraw, pGC));
    if (cov.clip().empty()) return;
    std::vector<PointF> contour = toReal(screenPoints(pDraw, pGC, mode, count, pts));
    scanPolygon(contour, pGC->fillRule == WindingRule ? WindingRule : EvenOddRule, cov);
    cov.fill(pDraw, pGC);
}

}  // namespace em8::draw
