// A progress bar on stderr for long scenes, drawn only when stderr is a
// terminal and the scene runs for more than a moment.
#pragma once

#include <chrono>
#include <cstddef>

namespace em8run {

class ProgressBar {
public:
    ProgressBar(size_t total, bool enabled);
    ~ProgressBar();
    void update(size_t done);
    void finish();

private:
    size_t total_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace em8run
