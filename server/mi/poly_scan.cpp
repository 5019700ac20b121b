/*
 * Turns closed contours or a disc into column runs, row by row, and adds them to the caller's
 * Coverage, which is left for the caller to fill. For polygons, edges sorted by top row feed an
 * active list as the scan moves down, and each row's crossings are paired by the fill rule. Discs
 * skip the edges and take each row's run from ellipseRow. Both limit rows to the clip box and
 * charge the work budget.
 */
#include "mi/poly_scan.h"

#include <algorithm>
#include <cmath>

#include "mi/draw_budget.h"
#include "mi/draw_work.h"

namespace em8::draw {

namespace {

struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    int dir;                // +1 downward in the contour's order, -1 upward
};

// The x where the edge crosses the row centre yc.  Evaluated as one
// product and one quotient of exact values so that a crossing exactly on
// a pixel centre is found exactly for integer vertices.
double crossing(const Edge &e, double yc) {
    return e.x0 + ((yc - e.y0) * (e.x1 - e.x0)) / (e.y1 - e.y0);
}

}  // namespace

void scanPolygon(std::span<const std::vector<PointF>> contours, int fillRule, Coverage &cov) {
    if (cov.saturated()) return;
    const ClipBox &clip = cov.clip();
    // A shape wholly beside the clip box is not scanned row by row.
    double left = INFINITY, right = -INFINITY;
    for (const auto &contour : contours)
        for (PointF p : contour) left = std::min(left, p.x), right = std::max(right, p.x);
    // With no points the bounds stay infinite and the negated test returns here.
    if (!(right >= static_cast<double>(clip.x1) - 1 && left <= static_cast<double>(clip.x2)))
        return;
    ++drawWork().pieces;
    std::vector<Edge> edges;
    for (const auto &contour : contours) {
        std::size_t n = contour.size();
        if (n < 3) continue;
        for (std::size_t i = 0; i < n; ++i) {
            PointF a = contour[i], b = contour[(i + 1) % n];
            // Flat edges add no crossing, and would make crossing() divide by zero.
            if (a.y == b.y || !std::isfinite(a.x) || !std::isfinite(b.x)) continue;
            if (a.y < b.y)
                edges.push_back({a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back({b.x, b.y, a.x, a.y, -1});
        }
    }
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.y0 < b.y0; });
    double top = edges.front().y0, bottom = top;
    for (const Edge &e : edges) bottom = std::max(bottom, e.y1);

    // Rows whose centre can lie in [top, bottom).
    long firstRow = std::max<long>(clip.y1, firstColumnFrom(top));
    long endRow = std::min<long>(clip.y2, firstColumnFrom(bottom));
    std::vector<const Edge *> active;
    std::vector<Crossing> xs;
    std::size_t next = 0;
    for (long row = firstRow; row < endRow; ++row) {
        // Charged on the previous row's active edges; when refused, the rows already added stay.
        if (!chargeWork(1 + static_cast<std::int64_t>(active.size()))) break;
        double yc = static_cast<double>(row);
        double reach = yc + kOnCentre;
        while (next < edges.size() && edges[next].y0 <= reach) active.push_back(&edges[next++]);
        // An edge ending on this row goes as the one starting there joins, so their shared vertex
        // counts once.
        std::erase_if(active, [reach](const Edge *e) { return e->y1 <= reach; });
        xs.clear();
        for (const Edge *e : active)
            if (e->y0 <= reach) xs.push_back({firstColumnFrom(crossing(*e, yc)), e->dir});
        std::sort(xs.begin(), xs.end(),
                  [](const Crossing &a, const Crossing &b) { return a.column < b.column; });
        if (fillRule == EvenOddRule) {
            for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
                cov.addRun(row, xs[i].column, xs[i + 1].column);
        } else {
            // Columns 2, 4, 7, 9 with directions +1, +1, -1, -1 give one run 2 to 9; even-odd
            // gives 2 to 4 and 7 to 9.
            forEachNonZeroRun(xs, [&](long x1, long x2) { cov.addRun(row, x1, x2); });
        }
    }
}

void scanPolygon(const std::vector<PointF> &contour, int fillRule, Coverage &cov) {
    scanPolygon(std::span<const std::vector<PointF>>(&contour, 1), fillRule, cov);
}

void scanDisc(double cx, double cy, double r, Coverage &cov) {
    // Written negated so that a NaN radius is refused too.
    if (!(r > 0) || cov.saturated()) return;
    const ClipBox &clip = cov.clip();
    if (!(cx + r >= static_cast<double>(clip.x1) - 1 && cx - r <= static_cast<double>(clip.x2)))
        return;
    ++drawWork().pieces;
    long firstRow = std::max<long>(clip.y1, firstColumnFrom(cy - r));
    // For cy 10 and r 3 this visits rows 7 to 13; row 13 only touches the bottom and yields an
    // empty run.
    long endRow = std::min<long>(clip.y2, firstColumnFrom(cy + r) + 1);
    // Charged whole beforehand, so a refused disc adds no rows.
    if (!chargeWork(std::max(0L, endRow - firstRow))) return;
    for (long row = firstRow; row < endRow; ++row) {
        double dy = static_cast<double>(row) - cy;
        ColumnRun run = ellipseRow(cx, r, 1 - (dy / r) * (dy / r), dy < 0);
        cov.addRun(row, run.x1, run.x2);
    }
}

}  // namespace em8::draw
