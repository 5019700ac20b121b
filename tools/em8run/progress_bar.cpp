/*
 * Redraws one stderr line in place as work advances, at a limited rate, and wipes it at the end.
 * The constructor settles whether drawing is possible; update() draws and notes that it did;
 * finish(), which the destructor also runs, erases the line only if one was drawn and turns
 * further updates into no-ops.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace em8run {

namespace {
constexpr auto kDelay = std::chrono::milliseconds(300);
constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 40;
}  // namespace

// A total of 0 turns the bar off, which keeps update() from dividing by zero.
ProgressBar::ProgressBar(size_t total, bool enabled)
    : total_(total), enabled_(enabled && total > 0 && isatty(STDERR_FILENO)),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(size_t done) {
    if (!enabled_) return;
    auto now = std::chrono::steady_clock::now();
    if (now - start_ < kDelay || now - last_ < kInterval) return;
    last_ = now;
    shown_ = true;
    // With 25 of 200 done, 0.125 * 40 gives 5 '#' marks, and the percentage is cut to 12.
    int filled = static_cast<int>(static_cast<double>(done) / static_cast<double>(total_) * kBarWidth);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = 0;
    fprintf(stderr, "\r[%s] %3d%% line %zu/%zu", bar,
            static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total_)), done,
            total_);
    fflush(stderr);
}

void ProgressBar::finish() {
    if (shown_) {
        fprintf(stderr, "\r%*s\r", kBarWidth + 30, "");
        fflush(stderr);
    }
    shown_ = false;
    enabled_ = false;
}

}  // namespace em8run
