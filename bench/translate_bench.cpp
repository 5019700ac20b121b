// The module's per-pixel translation loop against pixman and SDL2 on the
// same frames and tables, in one run, so that the ratios printed at the
// end come from one run on one machine state.
//
//   em8_bench_translate [benchmark options]
//   em8_bench_translate --em8_count=CASE/IMPL [--em8_reps=N]
//       runs one case N times without timing, for an instruction counter
//       (tools/callgrind.sh counts inside measuredRuns only)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_report.h"
#include "translate_cases.h"
#include "translate_impls.h"

namespace em8::bench {
namespace {

struct Prepared {
    const TranslateCase *c;
    Frame frame;
    std::vector<std::unique_ptr<Translator>> translators;  // in translatorNames() order
};

// Every implementation must produce the reference's pixels on the case,
// or its figures would mean nothing.
bool agreesWithReference(const TranslateCase &c, const Frame &frame, Translator &t,
                         const std::string &impl) {
    auto reference = makeTranslator("em8_reference", c, frame);
    reference->run();
    t.run();
    const auto &want = reference->destination();
    const auto &got = t.destination();
    for (std::size_t i = 0; i < want.size(); ++i) {
        if ((want[i] & t.colourMask()) != (got[i] & t.colourMask())) {
            std::fprintf(stderr, "%s/%s: pixel (%zu, %zu) is %08x, the reference gives %08x\n",
                         c.name.c_str(), impl.c_str(), i % static_cast<std::size_t>(c.width),
                         i / static_cast<std::size_t>(c.width), got[i], want[i]);
            return false;
        }
    }
    return true;
}

[[gnu::noinline]] void measuredRuns(Translator &t, long reps) {
    for (long i = 0; i < reps; ++i) t.run();
}

int countMode(const std::string &which, long reps) {
    const auto slash = which.find('/');
    const TranslateCase *c = findTranslateCase(which.substr(0, slash));
    if (!c || slash == std::string::npos) {
        std::fprintf(stderr, "unknown case: %s\n", which.c_str());
        return 2;
    }
    const std::string impl = which.substr(slash + 1);
    const Frame frame = makeFrame(*c);
    auto t = makeTranslator(impl, *c, frame);
    if (!t) {
        std::fprintf(stderr, "unknown implementation: %s\n", impl.c_str());
        return 2;
    }
    t->run();  // warm-up: lazy set-up inside a library is not counted
    measuredRuns(*t, reps);
    std::printf("%s pixels=%lld reps=%ld\n", which.c_str(), static_cast<long long>(c->pixels()),
                reps);
    return 0;
}

}  // namespace
}  // namespace em8::bench

int main(int argc, char **argv) {
    using namespace em8::bench;
    CountOptions options = parseCountOptions(argc, argv);
    if (!options.count.empty()) return countMode(options.count, options.reps);
    std::vector<char *> &rest = options.rest;

    static std::vector<std::unique_ptr<Prepared>> prepared;
    for (const TranslateCase &c : translateCases()) {
        auto p = std::make_unique<Prepared>(Prepared{&c, makeFrame(c), {}});
        for (const std::string &impl : translatorNames()) {
            auto t = makeTranslator(impl, c, p->frame);
            if (!agreesWithReference(c, p->frame, *t, impl)) return 1;
            Translator *raw = t.get();
            const std::int64_t pixels = c.pixels();
            benchmark::RegisterBenchmark((c.name + "/" + impl).c_str(),
                                         [raw, pixels](benchmark::State &state) {
                                             for (auto _ : state) {
                                                 raw->run();
                                                 benchmark::ClobberMemory();
                                             }
                                             countPixels(state, pixels);
                                         });
            p->translators.push_back(std::move(t));
        }
        prepared.push_back(std::move(p));
    }

    int restc = static_cast<int>(rest.size());
    benchmark::Initialize(&restc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restc, rest.data())) return 2;
    RatioReporter reporter("em8");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
