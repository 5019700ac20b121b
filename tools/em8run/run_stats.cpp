/*
 * Measures one run by hooking the server's journal. start() takes baselines and installs a
 * callback that adds up spans and pixels for each recorded target call, while sample() watches for
 * a new colormap behind the translation table. stop() fixes the end time, detaches the callback
 * and works out the deferrals, so print() has its full figures only after it.
 */
#include "run_stats.h"

#include <iomanip>

#include "server/observe/journal.h"

namespace em8run {

namespace obs = em8::observe;

RunStats::~RunStats() {
    if (counting_) stop();
}

void RunStats::start() {
    counting_ = true;
    // The counter is not reset; stop() subtracts this baseline, so 7 here and 12 at the end report
    // 5.
    deferAtStart_ = em8to24DeferCnt;
    lastMap_ = pLastMap;
    obs::journal().keepEntries(false);
    obs::journal().onRecord = [this](const obs::Entry &e) {
        // Sampling at each record catches a change that is undone before the request ends: A, B, A
        // counts two rebuilds.
        sample();
        if (e.name == "target.SetSpans") {
            ++setSpansCalls;
            translatedSpans += e.spans.size();
            for (const obs::Span &s : e.spans) translatedPixels += static_cast<uint64_t>(s.width);
        } else if (e.name == "target.FillSpans") {
            ++solidFills;
            solidSpans += e.spans.size();
            for (const obs::Span &s : e.spans) solidPixels += static_cast<uint64_t>(s.width);
        }
    };
    obs::journal().enable(true);
    begin_ = std::chrono::steady_clock::now();
}

void RunStats::sample() {
    // The table is built only by the validation, which then names the
    // colormap it was built from; a change of that name is a rebuild.
    if (pLastMap && pLastMap != lastMap_) ++tableRebuilds;
    // Null is stored too, so A, null, A counts one rebuild, on the return to A.
    lastMap_ = pLastMap;
}

void RunStats::stop() {
    counting_ = false;
    end_ = std::chrono::steady_clock::now();
    // A last look, for a change since the latest record.
    sample();
    obs::journal().enable(false);
    obs::journal().onRecord = nullptr;
    obs::journal().keepEntries(true);
    deferred = em8to24DeferCnt - deferAtStart_;
}

void RunStats::print(std::ostream &out, const std::map<std::string, uint64_t> &requests) const {
    uint64_t total = 0;
    for (const auto &[kind, n] : requests) total += n;
    out << "requests: " << total << "\n";
    for (const auto &[kind, n] : requests) out << "  " << std::left << std::setw(18) << kind << n << "\n";
    out << "translated: " << translatedSpans << " spans, " << translatedPixels << " pixels ("
        << setSpansCalls << " target SetSpans calls)\n";
    out << "solid fills: " << solidFills << " target FillSpans calls, " << solidSpans << " spans, "
        << solidPixels << " pixels\n";
    out << "translations deferred: " << deferred << "\n";
    out << "table rebuilds: " << tableRebuilds << "\n";
    double ms = std::chrono::duration<double, std::milli>(end_ - begin_).count();
    out << "time: " << std::fixed << std::setprecision(1) << ms << " ms\n";
}

}  // namespace em8run
