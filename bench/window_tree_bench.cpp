// The window tree's cost per window as the tree grows: creating, mapping,
// raising, moving and destroying N overlapping windows on a 640x480 screen
// of the plain 8-bit renderer (exposures are painted into the frame
// buffer), for N from 100 to 20,000, in three shapes:
//   flat    N siblings under the root;
//   nested  nests of ten, each window inside the one before;
//   chain   one window inside the other, N deep (created, mapped and
//           destroyed only: moving or raising a window of a chain moves its
//           whole subtree).
// Each phase is one benchmark; the counter is the time per window.
//
// `em8_bench_window_tree --once SHAPE N` runs every phase once, for
// instruction counts under callgrind (tools/callgrind.sh); with `--no-move`
// after it, every phase but the move (create, map, raise, destroy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_screen.h"
#include "server/server.h"

namespace em8::bench {
namespace {

namespace srv = em8::server;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kNest = 10;

enum class Shape { Flat, Nested, Chain };

ScreenPtr screen() {
    static ScreenPtr pScreen = benchScreen(kWidth, kHeight);
    return pScreen;
}

// Scattered over the screen so that every window overlaps many others.
int spreadX(int i) { return (i * 97) % (kWidth - 80); }
int spreadY(int i) { return (i * 61) % (kHeight - 60); }

class Tree {
public:
    Tree(Shape shape, int n) : shape_(shape), n_(n) {}
    ~Tree() { destroy(); }
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;

    void createAndMap() {
        WindowPtr root = screen()->root;
        for (int i = 0; i < n_; ++i) {
            srv::WindowAttributes attrs;
            attrs.backgroundPixel = static_cast<uint32_t>(i % 256);
            attrs.borderPixel = 255;
            WindowPtr parent = root;
            int x = spreadX(i), y = spreadY(i), w = 80, h = 60;
            const bool inner = shape_ == Shape::Chain ? i > 0 : shape_ == Shape::Nested && i % kNest != 0;
            if (inner) {
                parent = windows_.back();
                x = 3, y = 2;
                w = std::max(4, parent->drawable.width - 8);
                h = std::max(4, parent->drawable.height - 6);
            }
            WindowPtr pWin = srv::CreateWindow(parent, x, y, w, h, 1, InputOutput, attrs);
            if (!pWin) {
                std::fprintf(stderr, "benchmark setup failed: window %d\n", i);
                std::exit(1);
            }
            windows_.push_back(pWin);
            srv::MapWindow(pWin);
        }
    }
    // Each window in turn to the top of its siblings: the first ones are
    // at the bottom.
    void raiseAll() {
        for (WindowPtr pWin : windows_) srv::RaiseWindow(pWin);
    }
    void moveAll() {
        for (WindowPtr pWin : windows_) {
            const srv::WindowConfig c = srv::CurrentConfig(pWin);
            srv::MoveWindow(pWin, c.x + 5, c.y + 3);
        }
    }
    // The outermost windows, each with what it holds.
    void destroy() {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
            if ((*it)->parent == screen()->root) srv::DestroyWindow(*it);
        windows_.clear();
    }

private:
    Shape shape_;
    int n_;
    std::vector<WindowPtr> windows_;
};

enum class Phase { Map, Raise, Move, Destroy };

void perWindow(benchmark::State &state, int n) {
    state.counters["per_window"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <Shape shape, Phase phase>
void BM_WindowTree(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<Tree>(shape, n);
        if (phase != Phase::Map) tree->createAndMap();
        state.ResumeTiming();
        switch (phase) {
        case Phase::Map: tree->createAndMap(); break;
        case Phase::Raise: tree->raiseAll(); break;
        case Phase::Move: tree->moveAll(); break;
        case Phase::Destroy: tree->destroy(); break;
        }
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    perWindow(state, n);
}

void sizes(benchmark::internal::Benchmark *b) {
    for (int n : {100, 1000, 2000, 4000, 8000, 16000, 20000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WindowTree<Shape::Flat, Phase::Map>)->Name("flat/create+map")->Apply(sizes);
BENCHMARK(BM_WindowTree<Shape::Flat, Phase::Raise>)->Name("flat/raise")->Apply(sizes);
BENCHMARK(BM_WindowTree<Shape::Flat, Phase::Move>)->Name("flat/move")->Apply(sizes);
BENCHMARK(BM_WindowTree<Shape::Flat, Phase::Destroy>)->Name("flat/destroy")->Apply(sizes);
BENCHMARK(BM_WindowTree<Shape::Nested, Phase::Map>)->Name("nested/create+map")->Apply(sizes);
BENCHMARK(BM_WindowTree<Shape::Nested, Phase::Raise>)->Name("nested/raise")->Apply(sizes);
BENCHMARK(BM_WindowTree<Shape::Nested, Phase::Move>)->Name("nested/move")->Apply(sizes);
BENCHMARK(BM_WindowTree<Shape::Nested, Phase::Destroy>)->Name("nested/destroy")->Apply(sizes);
BENCHMARK(BM_WindowTree<Shape::Chain, Phase::Map>)->Name("chain/create+map")->Apply(sizes);
BENCHMARK(BM_WindowTree<Shape::Chain, Phase::Destroy>)->Name("chain/destroy")->Apply(sizes);

int usage() {
    std::fprintf(stderr, "usage: --once flat|nested|chain N [--no-move]\n");
    return 2;
}

// Every phase once, nothing else: for counting instructions.
int runOnce(const char *shapeName, const char *count, bool move) {
    const std::string s = shapeName;
    const Shape shape = s == "flat" ? Shape::Flat : s == "nested" ? Shape::Nested : Shape::Chain;
    const int n = std::atoi(count);
    if (n <= 0 || (s != "flat" && s != "nested" && s != "chain")) {
        return usage();
    }
    Tree tree(shape, n);
    tree.createAndMap();
    if (shape != Shape::Chain) {
        tree.raiseAll();
        if (move) tree.moveAll();
    }
    tree.destroy();
    return 0;
}

}  // namespace
}  // namespace em8::bench

int main(int argc, char **argv) {
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--once") == 0) {
        if (argc == 5 && std::strcmp(argv[4], "--no-move") != 0) return em8::bench::usage();
        return em8::bench::runOnce(argv[2], argv[3], argc == 4);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
