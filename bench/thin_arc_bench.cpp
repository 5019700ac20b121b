// Thin arcs as x11perf draws them: whole circles 10 and 100 across, solid
// and dashed, and partial arcs, many to a request, on a pixmap.  Items are
// the pixels drawn, so the figure reads as pixels per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_screen.h"
#include "server/server.h"

namespace em8::bench {
namespace {

namespace srv = em8::server;

constexpr int kSide = 600;

Drawing makeDrawing(ScreenPtr pScreen, int lineStyle) {
    srv::GCValues v;
    v.foreground = 5;
    v.background = 9;
    v.lineStyle = lineStyle;
    v.dashes = {3, 1};
    return benchDrawing(pScreen, kSide, kSide, GCForeground | GCBackground | GCLineStyle | GCDashList, v);
}

// 100 arcs of the given diameter spread over the pixmap, each from angle1
// through angle2.
std::vector<xArc> arcs(int diameter, int angle1, int angle2) {
    std::vector<xArc> out;
    for (int i = 0; i < 100; ++i)
        out.push_back({static_cast<int16_t>(i * 37 % (kSide - diameter - 1)),
                       static_cast<int16_t>(i * 53 % (kSide - diameter - 1)), static_cast<uint16_t>(diameter),
                       static_cast<uint16_t>(diameter), static_cast<int16_t>(angle1),
                       static_cast<int16_t>(angle2)});
    return out;
}

void polyArc(benchmark::State &state, ScreenPtr pScreen, int lineStyle, int diameter, int angle1,
             int angle2) {
    Drawing d = makeDrawing(pScreen, lineStyle);
    std::vector<xArc> a = arcs(diameter, angle1, angle2);
    srv::ValidateGC(&d.pixmap->drawable, d.gc);
    for (auto _ : state) {
        d.gc->ops->PolyArc(&d.pixmap->drawable, d.gc, static_cast<int>(a.size()), a.data());
        benchmark::ClobberMemory();
    }
    // About pi d pixels a whole circle.
    double pixels = 3.14159 * diameter * (angle2 / (360.0 * 64)) * static_cast<double>(a.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(static_cast<double>(state.iterations()) * pixels));
}

}  // namespace
}  // namespace em8::bench

int main(int argc, char **argv) {
    using namespace em8::bench;
    ScreenPtr pScreen = benchScreen(640, 480);
    struct Case {
        const char *name;
        int lineStyle, diameter, angle1, angle2;
    } cases[] = {
        {"circle10", LineSolid, 10, 0, 360 * 64},     {"circle100", LineSolid, 100, 0, 360 * 64},
        {"dcircle100", LineOnOffDash, 100, 0, 360 * 64}, {"arc100_quarter", LineSolid, 100, 30 * 64, 90 * 64},
    };
    for (const Case &c : cases)
        benchmark::RegisterBenchmark(c.name, polyArc, pScreen, c.lineStyle, c.diameter, c.angle1, c.angle2)
            ->Unit(benchmark::kMicrosecond);
    return runBenchmarks(argc, argv);
}
