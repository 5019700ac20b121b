// --stats: requests by kind, and what reached the target, counted from the
// server's journal.  Each check compares a scene with the same scene plus
// one request, so that only that request's share is measured.
#include <gtest/gtest.h>

#include <map>
#include <cstdio>
#include <sstream>

#include "support/em8run_harness.h"

namespace {

using namespace em8test;

// Each count starts at -1, which no printed count should equal, so a line that never appeared can
// be told from a count of zero.
struct Stats {
    std::map<std::string, long> requests;
    long total = -1, spans = -1, pixels = -1, setSpans = -1;
    long fills = -1, fillSpans = -1, fillPixels = -1, deferred = -1, rebuilds = -1;
    bool timed = false;
};

// Runs a scene and sorts each output line by the first pattern that fits. A line that fits none
// fails the test, so new output must be given a pattern here. EXPECT is used because ASSERT cannot
// return from a function with a result.
Stats statsOf(const std::string &scene) {
    TempDir dir;
    ToolResult r = runEm8run({dir.write("s.em8", scene), "--stats", "--no-progress"});
    EXPECT_EQ(r.status, 0) << r.err;
    Stats s;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        const char *l = line.c_str();
        char kind[64];
        long n;
        double ms;
        if (sscanf(l, "requests: %ld", &s.total) == 1) continue;
        // The counts by kind are the indented lines. The width of 63 leaves room for the
        // terminating null in the 64-byte buffer.
        if (line.rfind("  ", 0) == 0 && sscanf(l, " %63s %ld", kind, &n) == 2) {
            s.requests[kind] = n;
            continue;
        }
        // sscanf returns how many fields it converted before the text stopped matching, so only a
        // line with all three counts is accepted.
        if (sscanf(l, "translated: %ld spans, %ld pixels (%ld target SetSpans calls)", &s.spans,
                   &s.pixels, &s.setSpans) == 3)
            continue;
        if (sscanf(l, "solid fills: %ld target FillSpans calls, %ld spans, %ld pixels", &s.fills,
                   &s.fillSpans, &s.fillPixels) == 3)
            continue;
        if (sscanf(l, "translations deferred: %ld", &s.deferred) == 1) continue;
        if (sscanf(l, "table rebuilds: %ld", &s.rebuilds) == 1) continue;
        // The time differs from run to run, so only its presence is kept.
        if (sscanf(l, "time: %lf ms", &ms) == 1) {
            s.timed = true;
            continue;
        }
        ADD_FAILURE() << "unexpected stats line: " << line;
    }
    return s;
}

// The two windows use different colormaps and lie side by side, columns 0 to 39 and 50 to 89 of
// 96, so drawing in one never touches the other. Tests append requests to this text, which
// therefore ends in a newline.
const std::string kSetup =
    "screen s0 96 64\n"
    "colormap a s0 PseudoColor alloc=all\nstore-ramp a 0 256 0 0 0 65535 0 0\n"
    "colormap b s0 GrayScale alloc=all\nstore-ramp b 0 256 0 0 0 65535 65535 65535\n"
    "window wa s0 0 0 40 40 colormap=a background=1\nwindow wb s0 50 0 40 40 colormap=b background=2\n"
    "map wa\nmap wb\n"
    "pixmap tile s0 8 2 1 0304\n"
    "gc ga wa foreground=7\ngc gb wb foreground=9\ngc gt wa fill-style=tiled tile=tile\n";

TEST(Stats, CountRequestsByKind) {
    Stats s = statsOf(kSetup + "fill-rectangles ga wa 0 0 4 4\nfill-rectangles ga wa 1 1 2 2\nlines ga wa 0 0 9 9\n");
    EXPECT_EQ(s.requests["fill-rectangles"], 2);
    EXPECT_EQ(s.requests["lines"], 1);
    // The two store-ramp lines of the setup are counted under this kind.
    EXPECT_EQ(s.requests["store"], 2);
    EXPECT_EQ(s.requests["map"], 2);
    EXPECT_EQ(s.requests["gc"], 3);
    long sum = 0;
    for (const auto &[kind, n] : s.requests) sum += n;
    // Holds only if every request is listed under some kind and none under two.
    EXPECT_EQ(s.total, sum);
    EXPECT_TRUE(s.timed);
    EXPECT_GE(s.deferred, 0);
}

TEST(Stats, SolidFillGoesToTheTargetAsAFillAndATiledOneAsTranslatedSpans) {
    // Drawing in the window the table was last built for: no rebuild either.
    const std::string base = kSetup + "fill-rectangles ga wa 0 0 1 1\n";
    // Setup and the first small fill are in both runs, so their share cancels out in the
    // differences below.
    Stats before = statsOf(base);
    Stats solid = statsOf(base + "fill-rectangles ga wa 3 4 10 5\n");
    // One target FillSpans a row of the rectangle.
    EXPECT_EQ(solid.fills - before.fills, 5);
    // The rectangle, 10 wide and 5 high, lies wholly inside the 40 by 40 window, so nothing is
    // clipped: 5 spans of 10 make 50 pixels.
    EXPECT_EQ(solid.fillSpans - before.fillSpans, 5);
    EXPECT_EQ(solid.fillPixels - before.fillPixels, 50);
    EXPECT_EQ(solid.pixels, before.pixels);
    EXPECT_EQ(solid.rebuilds, before.rebuilds);

    Stats tiled = statsOf(base + "fill-rectangles gt wa 3 4 10 5\n");
    EXPECT_EQ(tiled.fills, before.fills);
    // Still one span a row, although 10 pixels are wider than the 8-pixel tile: a span is not
    // split where the tile repeats.
    EXPECT_EQ(tiled.spans - before.spans, 5);
    EXPECT_EQ(tiled.pixels - before.pixels, 50);
}

TEST(Stats, EveryChangeOfColormapBetweenRequestsIsARebuild) {
    const std::string base = kSetup + "fill-rectangles ga wa 0 0 1 1\n";
    Stats before = statsOf(base);
    Stats after = statsOf(base + "fill-rectangles gb wb 0 0 1 1\nfill-rectangles ga wa 0 0 1 1\n"
                                 "fill-rectangles ga wa 2 2 1 1\n");
    // The fill in wb switches the table from a to b and the next one in wa switches it back, which
    // makes two; the last fill finds a still in place and adds none.
    EXPECT_EQ(after.rebuilds - before.rebuilds, 2);
    // A store into the colormap the table holds makes the next use rebuild.
    Stats stored = statsOf(base + "store a 5 1 2 3\nfill-rectangles ga wa 0 0 1 1\n");
    // The store changes cell 5 while the fill draws with 7, so the rebuild is counted even though
    // the drawn colour is not the one that changed.
    EXPECT_EQ(stored.rebuilds - before.rebuilds, 1);
}

}  // namespace
