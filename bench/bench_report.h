// A console reporter that, after the usual lines, prints each case's
// throughput per implementation in Mpix/s and the ratio of a baseline
// implementation to each other one, all from the same run (with
// repetitions, from the medians).  Benchmark
// names are "case/implementation".
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace em8::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal.
    explicit RatioReporter(std::string baseline);
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    std::string baseline_;
    std::vector<std::string> caseOrder_;
    std::vector<std::string> implOrder_;
    std::map<std::string, std::map<std::string, double>> mpixPerSecond_;  // case → impl → rate
};

// Sets the items processed: pixels.
void countPixels(benchmark::State &state, std::int64_t pixelsPerIteration);

// The count mode of a benchmark program, for callgrind: --em8_count=CASE
// runs one case --em8_reps times outside Google Benchmark.  The other
// arguments are left for Google Benchmark.
struct CountOptions {
    std::string count;  // empty: no count mode
    long reps = 10;
    std::vector<char *> rest;
};
CountOptions parseCountOptions(int argc, char **argv);

}  // namespace em8::bench
