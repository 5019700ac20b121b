// Whole drawing paths through the substitute server: PolyFillRect, solid
// and tiled, on a window of a screen wired to the module (the frame buffer
// is drawn, then the target filled or translated), against the same
// request on a screen left on the plain 8-bit renderer (no target at all).
// The ratio is what the module adds to a request.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_report.h"
#include "server/server.h"
#include "tools/host_wiring.h"

namespace em8::bench {
namespace {

namespace srv = em8::server;

constexpr int kWidth = 640, kHeight = 480;

struct Scene {
    WindowPtr window = nullptr;
    GCPtr solid = nullptr;
    GCPtr tiled = nullptr;
};

Scene makeScene(ScreenPtr pScreen) {
    Scene s;
    srv::WindowAttributes attrs;
    attrs.backgroundPixel = 0;
    s.window = srv::CreateWindow(pScreen->root, 0, 0, kWidth, kHeight, 0, InputOutput, attrs);
    srv::MapWindow(s.window);

    PixmapPtr tile = srv::CreatePixmap(pScreen, 8, 8, 8);
    auto *bits = static_cast<uint8_t *>(tile->devPrivate);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) bits[y * tile->devKind + x] = static_cast<uint8_t>(x * 8 + y);

    srv::GCValues values;
    values.foreground = 5;
    s.solid = srv::CreateGC(&s.window->drawable, GCForeground, values);
    values.fillStyle = FillTiled;
    values.tile = tile;
    s.tiled = srv::CreateGC(&s.window->drawable, GCForeground | GCFillStyle | GCTile, values);
    if (!s.window || !s.solid || !s.tiled) {
        std::fprintf(stderr, "benchmark setup failed: window or GC\n");
        std::exit(1);
    }
    return s;
}

struct Request {
    std::string name;
    std::vector<xRectangle> rects;
};

std::int64_t pixelsOf(const Request &r) {
    std::int64_t n = 0;
    for (const xRectangle &x : r.rects) n += std::int64_t{x.width} * x.height;
    return n;
}

std::vector<Request> requests() {
    std::vector<Request> list;
    list.push_back({"fill_window_640x480", {{0, 0, kWidth, kHeight}}});
    Request small{"rects_100_of_32x32", {}};
    std::mt19937 rng(99);
    for (int i = 0; i < 100; ++i)
        small.rects.push_back({static_cast<int16_t>(rng() % (kWidth - 32)),
                               static_cast<int16_t>(rng() % (kHeight - 32)), 32, 32});
    list.push_back(small);
    return list;
}

void fill(benchmark::State &state, WindowPtr window, GCPtr gc, std::vector<xRectangle> rects,
          std::int64_t pixels) {
    DrawablePtr pDraw = &window->drawable;
    srv::ValidateGC(pDraw, gc);
    for (auto _ : state) {
        gc->ops->PolyFillRect(pDraw, gc, static_cast<int>(rects.size()), rects.data());
        benchmark::ClobberMemory();
    }
    countPixels(state, pixels);
}

}  // namespace
}  // namespace em8::bench

int main(int argc, char **argv) {
    using namespace em8::bench;
    ScreenPtr wired = srv::AddScreen({kWidth, kHeight, 0});
    ScreenPtr plain = srv::AddScreen({kWidth, kHeight, 0});
    if (!wired || !plain || !em8::wireModule(wired)) {
        std::fprintf(stderr, "benchmark setup failed: screens\n");
        return 1;
    }
    static const Scene onModule = makeScene(wired);
    static const Scene onRenderer = makeScene(plain);

    for (const Request &r : requests()) {
        const std::int64_t pixels = pixelsOf(r);
        for (const bool tiled : {false, true}) {
            const std::string base = r.name + (tiled ? "_tiled" : "_solid");
            benchmark::RegisterBenchmark((base + "/module").c_str(), fill, onModule.window,
                                         tiled ? onModule.tiled : onModule.solid, r.rects, pixels);
            benchmark::RegisterBenchmark((base + "/renderer_only").c_str(), fill,
                                         onRenderer.window,
                                         tiled ? onRenderer.tiled : onRenderer.solid, r.rects,
                                         pixels);
        }
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    RatioReporter reporter("module");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
