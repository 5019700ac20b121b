// What the bounds cost where they are checked, beside the same work without
// them: the resource table with its per-owner counts (every add and free
// counted, as Xem8's per-client limits read them) against a bare table of
// the same shape; host calls with the journal off against malloc/free; a
// region intersection through the helpers (fault switch consulted, result
// normalised) against pixman alone.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <unordered_map>

#include "server/regions/regions.h"
#include "server/server.h"

namespace {

namespace srv = em8::server;

constexpr XID kClientBase = XID{5} << 21;

// N pixmap-less resources added under one client's range, counted, freed.
void BM_ResourceTable_Counted(benchmark::State &state) {
    const auto n = static_cast<XID>(state.range(0));
    static int object;
    for (auto _ : state) {
        for (XID i = 1; i <= n; ++i) srv::AddResource(kClientBase | i, RT_GC, &object);
        benchmark::DoNotOptimize(srv::ResourcesOwned(srv::ResourceOwnerOf(kClientBase), RT_GC));
        for (XID i = 1; i <= n; ++i) srv::FreeResource(kClientBase | i);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_ResourceTable_Bare(benchmark::State &state) {
    const auto n = static_cast<XID>(state.range(0));
    static int object;
    struct Resource {
        RESTYPE type;
        void *value;
    };
    std::unordered_map<XID, Resource> table;
    for (auto _ : state) {
        for (XID i = 1; i <= n; ++i) table[kClientBase | i] = Resource{RT_GC, &object};
        benchmark::DoNotOptimize(table.size());
        for (XID i = 1; i <= n; ++i) table.erase(kClientBase | i);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

BENCHMARK(BM_ResourceTable_Counted)->Arg(1024)->Arg(16384);
BENCHMARK(BM_ResourceTable_Bare)->Arg(1024)->Arg(16384);

// The host's allocator as the module calls it, journal off.
void BM_Alloc_Xalloc(benchmark::State &state) {
    for (auto _ : state) {
        void *p = Xalloc(64);
        benchmark::DoNotOptimize(p);
        Xfree(p);
    }
}

void BM_Alloc_Malloc(benchmark::State &state) {
    for (auto _ : state) {
        void *p = std::malloc(64);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}

BENCHMARK(BM_Alloc_Xalloc);
BENCHMARK(BM_Alloc_Malloc);

// A band of boxes against a box: the result has data of its own.
void BM_Intersect_Helpers(benchmark::State &state) {
    std::vector<BoxRec> boxes;
    for (int i = 0; i < 64; ++i) boxes.push_back({static_cast<int16_t>(i * 10), 0, static_cast<int16_t>(i * 10 + 5), 100});
    RegionRec band, result;
    em8::regions::initFromBoxes(&band, boxes);
    const BoxRec box{50, 10, 400, 60};
    RegionRec clip;
    em8::regions::init(&clip, &box);
    em8::regions::initEmpty(&result);
    for (auto _ : state) {
        benchmark::DoNotOptimize(em8::regions::intersect(&result, &band, &clip));
    }
    em8::regions::uninit(&result);
    em8::regions::uninit(&band);
}

void BM_Intersect_Pixman(benchmark::State &state) {
    std::vector<pixman_box16_t> boxes;
    for (int i = 0; i < 64; ++i) boxes.push_back({static_cast<int16_t>(i * 10), 0, static_cast<int16_t>(i * 10 + 5), 100});
    pixman_region16_t band, clip, result;
    pixman_region_init_rects(&band, boxes.data(), static_cast<int>(boxes.size()));
    pixman_region_init_rect(&clip, 50, 10, 350, 50);
    pixman_region_init(&result);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pixman_region_intersect(&result, &band, &clip));
    }
    pixman_region_fini(&result);
    pixman_region_fini(&band);
    pixman_region_fini(&clip);
}

BENCHMARK(BM_Intersect_Helpers);
BENCHMARK(BM_Intersect_Pixman);

}  // namespace

BENCHMARK_MAIN();
