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

// Screens, windows and the pixel check share this size, so the window covers its screen exactly
// and window coordinates equal screen coordinates.
constexpr int kWidth = 640, kHeight = 480;

struct Scene {
    WindowPtr window = nullptr;
    GCPtr solid = nullptr;
    GCPtr tiled = nullptr;
};

// The colour every 8-bit value stands for in the scene's colormap.
xColorItem rampColour(uint32_t pixel) {
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 5 becomes 0x0505,
    // 255 becomes 0xffff. Red alone already differs for each of the 256 values, so no two share a
    // colour and a wrong translation shows up.
    const auto c = static_cast<uint16_t>(pixel * 257);
    return {pixel,
            c,
            static_cast<uint16_t>(0xffff - c),
            static_cast<uint16_t>(c ^ 0x5a5a),
            DoRed | DoGreen | DoBlue,
            0};
}

// Takes the high byte of each channel, red lowest and blue highest. Pixel 5 has red 0x0505, green
// 0xfafa and blue 0x5f5f, which gives 0x5ffa05.
uint32_t targetPixelOf(uint32_t pixel) {
    const xColorItem c = rampColour(pixel);
    return uint32_t{c.red} >> 8 | (uint32_t{c.green} >> 8) << 8 | (uint32_t{c.blue} >> 8) << 16;
}

// Builds the same colormap, window and GCs on whichever screen it gets, so that the two sides of
// the ratio differ only in the wiring. A failed set-up ends the program.
Scene makeScene(ScreenPtr pScreen) {
    Scene s;
    ColormapPtr pmap =
        srv::CreateColormap(pScreen, srv::FindVisual(pScreen, PseudoColor), /*allocAll=*/true);
    std::vector<xColorItem> ramp;
    for (uint32_t p = 0; p < 256; ++p) ramp.push_back(rampColour(p));
    if (!pmap || !srv::StoreColors(pmap, ramp)) {
        std::fprintf(stderr, "benchmark setup failed: colormap\n");
        std::exit(1);
    }
    srv::InstallColormap(pmap);
    srv::WindowAttributes attrs;
    attrs.backgroundPixel = 0;
    attrs.colormap = pmap->mid;
    s.window = srv::CreateWindow(pScreen->root, 0, 0, kWidth, kHeight, 0, InputOutput, attrs);
    srv::MapWindow(s.window);

    PixmapPtr tile = srv::CreatePixmap(pScreen, 8, 8, 8);
    auto *bits = static_cast<uint8_t *>(tile->devPrivate);
    // Gives the 64 tile pixels the distinct values 0 to 63, so a shifted or transposed tile
    // changes the picture. Rows are devKind bytes apart, which need not be 8.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) bits[y * tile->devKind + x] = static_cast<uint8_t>(x * 8 + y);

    srv::GCValues values;
    values.foreground = 5;
    s.solid = srv::CreateGC(&s.window->drawable, GCForeground, values);
    // The same values serve the second GC; its mask adds the fill style and tile to the
    // foreground.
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

// Sums the areas as requested, so overlapping pixels count each time: 100 rectangles of 32x32 make
// 102400. Widening before the product keeps the arithmetic in 64 bits.
std::int64_t pixelsOf(const Request &r) {
    std::int64_t n = 0;
    for (const xRectangle &x : r.rects) n += std::int64_t{x.width} * x.height;
    return n;
}

std::vector<Request> requests() {
    std::vector<Request> list;
    list.push_back({"fill_window_640x480", {{0, 0, kWidth, kHeight}}});
    Request small{"rects_100_of_32x32", {}};
    // The fixed seed gives the same rectangles in every run, which keeps figures comparable.
    std::mt19937 rng(99);
    // The remainder keeps each rectangle inside the window: x is at most 607, so its right edge is
    // at most 639.
    for (int i = 0; i < 100; ++i)
        small.rects.push_back({static_cast<int16_t>(rng() % (kWidth - 32)),
                               static_cast<int16_t>(rng() % (kHeight - 32)), 32, 32});
    list.push_back(small);
    return list;
}

// Validates the GC once before the timed loop, so the figure covers PolyFillRect alone. The
// rectangles come by value because the call takes a mutable pointer.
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

// After one request of each kind, every target pixel of the window must
// show the colour of its frame-buffer value, or the figures would measure
// something else than the module's work.
void checkTarget(ScreenPtr pScreen, const Scene &s, const Request &r) {
    for (GCPtr gc : {s.solid, s.tiled}) {
        srv::ValidateGC(&s.window->drawable, gc);
        std::vector<xRectangle> rects = r.rects;
        gc->ops->PolyFillRect(&s.window->drawable, gc, static_cast<int>(rects.size()),
                              rects.data());
        // Scans the whole window, not just the rectangles, so a stray write outside them is
        // noticed too. The expected colour comes from the frame buffer itself, so this tests that
        // the two agree, not that the right shape was drawn.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t want = targetPixelOf(srv::FrameBufferPixel(pScreen, x, y));
                if (srv::TargetPixel(pScreen, x, y) != want) {
                    std::fprintf(stderr,
                                 "%s: target (%d, %d) is %06x, its frame-buffer value gives %06x\n",
                                 r.name.c_str(), x, y, srv::TargetPixel(pScreen, x, y), want);
                    std::exit(1);
                }
            }
    }
}

}  // namespace
}  // namespace em8::bench

int main(int argc, char **argv) {
    using namespace em8::bench;
    ScreenPtr wired = srv::AddScreen({kWidth, kHeight, 0});
    ScreenPtr plain = srv::AddScreen({kWidth, kHeight, 0});
    // Only the first screen is wired, and before makeScene creates anything on it.
    if (!wired || !plain || !em8::wireModule(wired)) {
        std::fprintf(stderr, "benchmark setup failed: screens\n");
        return 1;
    }
    static const Scene onModule = makeScene(wired);
    static const Scene onRenderer = makeScene(plain);

    for (const Request &r : requests()) {
        // Checks before any timing starts, and only on the wired screen, as the plain one has no
        // target to compare.
        checkTarget(wired, onModule, r);
        const std::int64_t pixels = pixelsOf(r);
        for (const bool tiled : {false, true}) {
            const std::string base = r.name + (tiled ? "_tiled" : "_solid");
            // The reporter splits the name at its first slash, so both registrations must share
            // the text before it to land in one row. The arguments are copied into the benchmark,
            // which therefore outlives the temporary request list.
            benchmark::RegisterBenchmark((base + "/module").c_str(), fill, onModule.window,
                                         tiled ? onModule.tiled : onModule.solid, r.rects, pixels);
            benchmark::RegisterBenchmark((base + "/renderer_only").c_str(), fill, onRenderer.window,
                                         tiled ? onRenderer.tiled : onRenderer.solid, r.rects,
                                         pixels);
        }
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    // Must equal the part after the slash in the registered names. A ratio of 0.80x in the
    // module/renderer_only column means the wired screen reaches 80% of the plain throughput, or
    // takes 1.25 times as long.
    RatioReporter reporter("module");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
