// Wide lines, dashes and arcs whose outline reaches far past the drawable:
// the cost must follow the pixels the request can touch on the drawable,
// not the size of the figure.  Each case is drawn on pixmaps of 80 × 60 to
// 640 × 480 (every doubling of the side quadruples the area); the time per
// pixel of drawable should stay about level along a row, and the spans
// counter says how much was handed to the renderer.
//
// Then the shapes of x11perf's wline10, wcircle10/100 and fcircle10/100,
// 100 to a request on a 600 × 600 pixmap, each by the fast routines and by
// the general ones they are tested against (/fast, /reference): the ratio
// of the two in one run is what the fast routines gain.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "server/mi/draw_work.h"
#include "server/mi/span_batch.h"
#include "bench_screen.h"
#include "server/server.h"

namespace em8::bench {
namespace {

namespace srv = em8::server;

Drawing makeDrawing(ScreenPtr pScreen, int w, int h, int lineWidth, int lineStyle, int joinStyle) {
    srv::GCValues v;
    v.foreground = 5;
    v.background = 9;
    v.lineWidth = lineWidth;
    v.lineStyle = lineStyle;
    v.joinStyle = joinStyle;
    v.capStyle = CapRound;
    v.dashes = {1, 1};
    return benchDrawing(pScreen, w, h,
                        GCForeground | GCBackground | GCLineWidth | GCLineStyle | GCJoinStyle |
                            GCCapStyle | GCDashList,
                        v);
}

// Runs the request on the drawing, then reports the drawing routines'
// counts per run and the items as pixels of the drawable.
void measure(benchmark::State &state, const Drawing &d, int w, int h,
             const std::function<void(DrawablePtr, GCPtr)> &request) {
    srv::ValidateGC(&d.pixmap->drawable, d.gc);
    draw::resetDrawWork();
    for (auto _ : state) {
        request(&d.pixmap->drawable, d.gc);
        benchmark::ClobberMemory();
    }
    const draw::DrawWork &work = draw::drawWork();
    auto perRun = [](std::int64_t n) {
        return benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
    };
    state.counters["spans"] = perRun(work.spans);
    state.counters["pieces"] = perRun(work.pieces);
    state.counters["peak_runs"] = static_cast<double>(work.peakRuns);
    state.SetItemsProcessed(state.iterations() * w * h);
}

// One wide double-dashed arc: width 8000, dashes 1 1, more than a full
// turn, on the given ellipse.
void dashedArc(benchmark::State &state, ScreenPtr pScreen, int w, int h, xArc arc) {
    Drawing d = makeDrawing(pScreen, w, h, 8000, LineDoubleDash, JoinMiter);
    measure(state, d, w, h,
            [&arc](DrawablePtr pDraw, GCPtr gc) { gc->ops->PolyArc(pDraw, gc, 1, &arc); });
}

// A 65,536-point polyline of width 16,000 with round joins, zigzagging
// across the drawable.
void roundPolyline(benchmark::State &state, ScreenPtr pScreen, int w, int h) {
    Drawing d = makeDrawing(pScreen, w, h, 16000, LineSolid, JoinRound);
    std::vector<DDXPointRec> pts(65536);
    for (std::size_t i = 0; i < pts.size(); ++i)
        pts[i] = {static_cast<int16_t>(i % 2 ? w - 1 : 0), static_cast<int16_t>(i % h)};
    measure(state, d, w, h, [&pts](DrawablePtr pDraw, GCPtr gc) {
        gc->ops->Polylines(pDraw, gc, CoordModeOrigin, static_cast<int>(pts.size()), pts.data());
    });
}

// 100 shapes of an x11perf-like test on the chosen path; items are shapes.
void x11perfShapes(benchmark::State &state, ScreenPtr pScreen, int lineWidth, bool fill, int size,
                   draw::ShapePath path) {
    constexpr int kSide = 600;
    Drawing d = makeDrawing(pScreen, kSide, kSide, lineWidth, LineSolid, JoinMiter);
    srv::GCValues v;
    v.capStyle = CapButt;
    srv::ChangeGC(d.gc, GCCapStyle, v);
    std::vector<xArc> arcs;
    std::vector<DDXPointRec> line;
    for (int i = 0; i < 100; ++i) {
        auto at = [&](int k) { return static_cast<int16_t>(k % (kSide - size - 1)); };
        arcs.push_back({at(i * 37), at(i * 53), static_cast<uint16_t>(size),
                        static_cast<uint16_t>(size), 0, 360 * 64});
        // A zigzag of lines size long, as x11perf's wide lines go.
        line.push_back({static_cast<int16_t>(20 + i * size / 2 % 500), static_cast<int16_t>(i % 2 ? 20 : 20 + size)});
    }
    draw::shapePath() = path;
    measure(state, d, kSide, kSide, [&](DrawablePtr pDraw, GCPtr gc) {
        if (lineWidth == 1 && !fill)
            gc->ops->Polylines(pDraw, gc, CoordModeOrigin, static_cast<int>(line.size()), line.data());
        else if (fill)
            gc->ops->PolyFillArc(pDraw, gc, static_cast<int>(arcs.size()), arcs.data());
        else
            gc->ops->PolyArc(pDraw, gc, static_cast<int>(arcs.size()), arcs.data());
    });
    draw::shapePath() = draw::ShapePath::fast;
    state.SetItemsProcessed(state.iterations() * 100);
}

}  // namespace
}  // namespace em8::bench

int main(int argc, char **argv) {
    using namespace em8::bench;
    ScreenPtr pScreen = benchScreen(640, 480);
    for (int side : {80, 160, 320, 640}) {
        int w = side, h = side * 3 / 4;
        std::string size = std::to_string(w) + "x" + std::to_string(h);
        // The ellipse inscribed in the drawable, and a circle 32,000
        // across whose top runs through the drawable's middle.
        xArc inscribed{0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, 32767};
        xArc giant{static_cast<int16_t>(w / 2 - 16000),
                   static_cast<int16_t>(h / 2),
                   32000,
                   32000,
                   0,
                   32767};
        benchmark::RegisterBenchmark(("wide_double_dashed_arc/" + size).c_str(), dashedArc, pScreen,
                                     w, h, inscribed)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("giant_wide_double_dashed_arc/" + size).c_str(), dashedArc,
                                     pScreen, w, h, giant)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("round_joined_polyline_65536/" + size).c_str(), roundPolyline,
                                     pScreen, w, h)
            ->Unit(benchmark::kMillisecond);
    }
    struct Shapes {
        const char *name;
        int lineWidth;
        bool fill;
        int size;
    } shapes[] = {{"wline10", 1, false, 10},   {"wcircle10", 4, false, 10}, {"wcircle100", 10, false, 100},
                  {"fcircle10", 0, true, 10}, {"fcircle100", 0, true, 100}};
    using em8::draw::ShapePath;
    for (const Shapes &c : shapes)
        for (ShapePath path : {ShapePath::fast, ShapePath::reference}) {
            std::string name = std::string(c.name) + (path == ShapePath::fast ? "/fast" : "/reference");
            benchmark::RegisterBenchmark(name.c_str(), x11perfShapes, pScreen, c.lineWidth, c.fill, c.size,
                                         path)
                ->Unit(benchmark::kMicrosecond);
        }
    return runBenchmarks(argc, argv);
}
