// What a drawing benchmark program stands on: the substitute server's
// screen, a pixmap with a GC to draw into, and the run of what it
// registered.  A program that cannot have its screen or pixmap has nothing
// to measure and stops.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "server/server.h"

namespace em8::bench {

inline ScreenPtr benchScreen(int width, int height) {
    ScreenPtr pScreen = server::AddScreen({width, height, 0});
    if (!pScreen) {
        std::fprintf(stderr, "benchmark setup failed: screen\n");
        std::exit(1);
    }
    return pScreen;
}

// Owns its pixmap and GC: both are freed with it.
struct Drawing {
    PixmapPtr pixmap = nullptr;
    GCPtr gc = nullptr;

    Drawing() = default;
    Drawing(Drawing &&other) noexcept
        : pixmap(std::exchange(other.pixmap, nullptr)), gc(std::exchange(other.gc, nullptr)) {}
    Drawing(const Drawing &) = delete;
    Drawing &operator=(const Drawing &) = delete;
    Drawing &operator=(Drawing &&) = delete;
    ~Drawing() {
        if (gc) server::FreeGC(gc);
        if (pixmap) server::DestroyPixmap(pixmap);
    }
};

// A w x h pixmap of depth 8 and a GC on it made with the values that mask
// names.
inline Drawing benchDrawing(ScreenPtr pScreen, int w, int h, unsigned long mask,
                            const server::GCValues &values) {
    Drawing d;
    d.pixmap = server::CreatePixmap(pScreen, w, h, 8);
    if (d.pixmap) d.gc = server::CreateGC(&d.pixmap->drawable, mask, values);
    if (!d.pixmap || !d.gc) {
        std::fprintf(stderr, "benchmark setup failed: pixmap or GC\n");
        std::exit(1);
    }
    return d;
}

// Runs the benchmarks registered, as Google Benchmark's own main does; 2
// for arguments it does not know.
inline int runBenchmarks(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace em8::bench
