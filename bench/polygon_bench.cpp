// Filled polygons of the sizes x11perf draws (triangles, 64-gons and
// self-crossing ten-pixel shapes), each request one polygon, and one huge
// polygon of two million points: the cost per request and per point.  Run
// under callgrind for instruction counts; figures depend on the machine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_screen.h"
#include "server/server.h"

namespace em8::bench {
namespace {

namespace srv = em8::server;

Drawing makeDrawing(ScreenPtr pScreen, int fillRule) {
    srv::GCValues v;
    v.foreground = 5;
    v.fillRule = fillRule;
    Drawing d = benchDrawing(pScreen, 1024, 768, GCForeground | GCFillRule, v);
    srv::ValidateGC(&d.pixmap->drawable, d.gc);
    return d;
}

// n points on a circle of the given radius, every step-th one in turn (a
// step above 1 makes a star that crosses itself).
std::vector<DDXPointRec> ring(int n, double radius, int step) {
    std::vector<DDXPointRec> pts;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * ((i * step) % n) / n;
        pts.push_back({static_cast<int16_t>(std::lround(radius + radius * std::cos(a))),
                       static_cast<int16_t>(std::lround(radius + radius * std::sin(a)))});
    }
    return pts;
}

// Draws the shape at 100 places across the drawable per iteration.
void shapes(benchmark::State &state, ScreenPtr pScreen, std::vector<DDXPointRec> shape, int kind,
            int fillRule) {
    Drawing d = makeDrawing(pScreen, fillRule);
    std::vector<DDXPointRec> moved(shape.size());
    for (auto _ : state) {
        for (int k = 0; k < 100; ++k) {
            int dx = (k * 97) % 1000, dy = (k * 61) % 740;
            for (std::size_t i = 0; i < shape.size(); ++i)
                moved[i] = {static_cast<int16_t>(shape[i].x + dx),
                            static_cast<int16_t>(shape[i].y + dy)};
            d.gc->ops->FillPolygon(&d.pixmap->drawable, d.gc, kind, CoordModeOrigin,
                                   static_cast<int>(moved.size()), moved.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

// One polygon of two million points over the whole drawable.
void huge(benchmark::State &state, ScreenPtr pScreen, std::vector<DDXPointRec> (*points)(),
          int fillRule) {
    Drawing d = makeDrawing(pScreen, fillRule);
    std::vector<DDXPointRec> pts = points();
    for (auto _ : state) {
        d.gc->ops->FillPolygon(&d.pixmap->drawable, d.gc, Complex, CoordModeOrigin,
                               static_cast<int>(pts.size()), pts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}

// Two million points on a circle across the drawable.
std::vector<DDXPointRec> hugeRing() {
    return ring(2000000, 380, 1);
}

// Two million points zigzagging across the drawable, down row by row and
// round again: every row crosses a few thousand edges.
std::vector<DDXPointRec> zigzag() {
    std::vector<DDXPointRec> pts(2000000);
    for (std::size_t i = 0; i < pts.size(); ++i)
        pts[i] = {static_cast<int16_t>(i % 2 ? 1023 : 0), static_cast<int16_t>(i % 768)};
    return pts;
}

// Two million points scattered over the drawable: every row crosses about
// a third of the edges.
std::vector<DDXPointRec> scattered() {
    std::vector<DDXPointRec> pts(2000000);
    std::uint32_t seed = 1;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (DDXPointRec &p : pts)
        p = {static_cast<int16_t>(next() % 1024), static_cast<int16_t>(next() % 768)};
    return pts;
}

}  // namespace
}  // namespace em8::bench

int main(int argc, char **argv) {
    using namespace em8::bench;
    ScreenPtr pScreen = benchScreen(1024, 768);
    std::vector<DDXPointRec> triangle{{0, 0}, {10, 5}, {3, 10}};
    std::vector<DDXPointRec> complex10{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {5, 2}};
    benchmark::RegisterBenchmark("triangle10", shapes, pScreen, triangle, Convex, EvenOddRule);
    benchmark::RegisterBenchmark("64poly10convex", shapes, pScreen, ring(64, 5, 1), Convex,
                                 EvenOddRule);
    benchmark::RegisterBenchmark("complex10", shapes, pScreen, complex10, Complex, EvenOddRule);
    benchmark::RegisterBenchmark("complex10_winding", shapes, pScreen, complex10, Complex,
                                 WindingRule);
    benchmark::RegisterBenchmark("ring_2M_points", huge, pScreen, hugeRing, EvenOddRule)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("zigzag_2M_points", huge, pScreen, zigzag, WindingRule)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("random_2M_points", huge, pScreen, scattered, EvenOddRule)
        ->Unit(benchmark::kMillisecond);
    return runBenchmarks(argc, argv);
}
