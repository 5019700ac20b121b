/*
 * Collects one throughput figure per case and implementation while Google Benchmark runs, then
 * prints them as a table of rates and ratios. ReportRuns is called as results arrive and fills the
 * map and the two order lists; Finalize reads them once the runs are over. The rates exist only
 * for benchmarks that call countPixels, since it supplies the item count they derive from.
 * parseCountOptions is separate and splits the command line before Google Benchmark sees it.
 */
#include "bench_report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <ostream>

namespace em8::bench {

RatioReporter::RatioReporter(std::string baseline)
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular),
      baseline_(std::move(baseline)) {}

void countPixels(benchmark::State &state, std::int64_t pixelsPerIteration) {
    state.SetItemsProcessed(state.iterations() * pixelsPerIteration);
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // With repetitions the median stands for the case; it is reported
        // after the single runs and replaces them.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
        // The function name carries no aggregate suffix, so a median lands on the same key as its
        // single runs and overwrites them.
        const std::string &name = run.run_name.function_name;
        const auto slash = name.find('/');
        if (slash == std::string::npos) continue;
        const std::string caseName = name.substr(0, slash);
        const std::string impl = name.substr(slash + 1);
        const auto rate = run.counters.find("items_per_second");
        if (rate == run.counters.end()) continue;
        // The map sorts by name, so these lists keep the order of first appearance for the table's
        // rows and columns.
        if (std::find(caseOrder_.begin(), caseOrder_.end(), caseName) == caseOrder_.end())
            caseOrder_.push_back(caseName);
        if (std::find(implOrder_.begin(), implOrder_.end(), impl) == implOrder_.end())
            implOrder_.push_back(impl);
        mpixPerSecond_[caseName][impl] = rate->second.value / 1e6;
    }
}

// A missing rate prints as "-". Rates of 3000 for the baseline and 1500 for another give 2.00x.
void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    if (caseOrder_.empty()) return;
    std::ostream &out = GetOutputStream();
    out << "\nMpix/s, and " << baseline_ << "'s speed relative to each (higher: " << baseline_
        << " is faster)\n";
    out << std::left << std::setw(24) << "case" << std::right;
    for (const std::string &impl : implOrder_) out << ' ' << std::setw(14) << impl;
    for (const std::string &impl : implOrder_)
        if (impl != baseline_) out << ' ' << std::setw(18) << baseline_ + "/" + impl;
    out << '\n' << std::fixed;
    for (const std::string &c : caseOrder_) {
        const auto &rates = mpixPerSecond_[c];
        out << std::left << std::setw(24) << c << std::right;
        for (const std::string &impl : implOrder_) {
            const auto it = rates.find(impl);
            out << ' ' << std::setw(14);
            if (it == rates.end())
                out << "-";
            else
                out << std::setprecision(1) << it->second;
        }
        const auto base = rates.find(baseline_);
        for (const std::string &impl : implOrder_) {
            if (impl == baseline_) continue;
            const auto it = rates.find(impl);
            // The test for zero also guards the division.
            if (base == rates.end() || it == rates.end() || it->second <= 0)
                out << ' ' << std::setw(18) << "-";
            else
                out << ' ' << std::setw(17) << std::setprecision(2) << base->second / it->second
                    << 'x';
        }
        out << '\n';
    }
    out.flush();
}

CountOptions parseCountOptions(int argc, char **argv) {
    CountOptions o;
    // Starts at 0 so that the program name stays first in rest, where benchmark::Initialize
    // expects it.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--em8_count=", 12) == 0)
            o.count = argv[i] + 12;
        else if (std::strncmp(argv[i], "--em8_reps=", 11) == 0)
            o.reps = std::atol(argv[i] + 11);
        else
            o.rest.push_back(argv[i]);
    }
    // atol gives 0 for text that is no number, so that too ends up as one repetition.
    if (o.reps < 1) o.reps = 1;
    return o;
}

}  // namespace em8::bench
