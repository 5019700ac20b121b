// The substitute server's screen a benchmark program draws on; a program
// that cannot have one has nothing to measure and stops.
#pragma once

#include <cstdio>
#include <cstdlib>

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

}  // namespace em8::bench
