// A scene line whose drawing runs out of the work one request may do (the
// drawing layer's budget, which measures what the scene's estimate cannot
// see: pieces laid over each other) fails at its line, and neither image
// is written; the same line with fewer points runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/em8run_harness.h"

namespace {

using namespace em8test;

// A scene whose last line is a wide round-joined line of n points
// zigzagging over the left half of the screen: never all of the screen,
// so no piece can be skipped, and each costs its rows.
std::string zigzagScene(int n) {
    std::string s = "screen s0 200 150\ngc g s0 foreground=3\nfill-rectangles g s0 0 0 50 50\n"
                    "gc w s0 line-width=30 join-style=round\nlines w s0";
    for (int i = 0; i < n; ++i) s += " " + std::to_string(i * 13 % 100) + (i % 2 ? " 149" : " 0");
    return s + "\n";
}

TEST(SceneBudget, ALineThatRunsOutFailsAtItsLineAndWritesNothing) {
    TempDir dir;
    const std::string target = dir.file("t.png"), fb = dir.file("fb.png");
    ToolResult r = runEm8run({dir.write("huge.em8", zigzagScene(65536)), "-o", target, "--fb", fb, "--no-progress"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("huge.em8:5: the request needs more drawing work than one request may do"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(fb));

    r = runEm8run({dir.write("small.em8", zigzagScene(2000)), "-o", target, "--fb", fb, "--no-progress"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::exists(fb));
}

}  // namespace
