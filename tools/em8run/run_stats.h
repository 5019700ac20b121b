// What --stats reports: requests by kind, spans and pixels translated onto
// the target, solid fills, translations deferred, table rebuilds and time.
// The counts come from the server's journal, which is switched to counting
// only (no entries kept) while a scene runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "em8to24.h"

namespace em8run {

class RunStats {
public:
    RunStats() = default;
    RunStats(const RunStats &) = delete;
    RunStats &operator=(const RunStats &) = delete;
    // A run that fails stops counting here: the journal's callback must not
    // outlive the counts it writes to.
    ~RunStats();

    // Starts counting (journal on, entries not kept).
    void start();
    // Notes the table's owner after each request, so that rebuilds that
    // happen without a journalled call in between are seen too.
    void sample();
    void stop();
    void print(std::ostream &out, const std::map<std::string, uint64_t> &requests) const;

    uint64_t translatedSpans = 0, translatedPixels = 0, setSpansCalls = 0;
    uint64_t solidFills = 0, solidSpans = 0, solidPixels = 0;
    uint64_t tableRebuilds = 0;
    int deferred = 0;

private:
    bool counting_ = false;
    ColormapPtr lastMap_ = nullptr;
    int deferAtStart_ = 0;
    std::chrono::steady_clock::time_point begin_, end_;
};

}  // namespace em8run
