// Where em8run's images go: both are complete before either takes its
// final name, a destination that cannot take a file is refused before the
// scene runs, and an output path that is a symbolic link is written through
// (the link stays, the file it names is replaced).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/em8run_harness.h"

namespace {

using namespace em8test;
namespace fs = std::filesystem;

// Returns the file's bytes unchanged. A file that cannot be opened gives an empty string, so
// comparing the result with non-empty text also fails when the file is missing.
std::string contentOf(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Outputs, ADestinationThatIsADirectoryWritesNeitherImage) {
    struct Case {
        const char *what;
        std::vector<std::string> args;  // "@" is the test's directory
    };
    const std::vector<Case> cases = {
        {"frame buffer onto a directory", {"--demo", "-o", "@/a.png", "--fb", "@/d.png"}},
        {"target onto a directory", {"--demo", "-o", "@/d.png", "--fb", "@/f.png"}},
        {"frame buffer through a link to a directory",
         {"--demo", "-o", "@/a.png", "--fb", "@/to-dir.png"}},
    };
    // A fresh directory for each case keeps the exact listing below free of whatever an earlier
    // case left.
    for (const Case &c : cases) {
        TempDir dir;
        fs::create_directory(dir.path() / "d.png");
        fs::create_directory_symlink("d.png", dir.path() / "to-dir.png");
        std::vector<std::string> args;
        // The cases are built before their directory exists, so a leading "@" stands in for it:
        // "@/a.png" becomes the directory's path plus "/a.png". Other arguments pass through as
        // they are.
        for (std::string a : c.args) args.push_back(a[0] == '@' ? dir.path().string() + a.substr(1) : a);
        ToolResult r = runEm8run(args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find("it is a directory"), std::string::npos) << c.what << ": " << r.err;
        // The image whose own destination was usable must be absent too: in the first case a.png
        // could have been written, yet only the two entries made above may remain.
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"d.png", "to-dir.png"})) << c.what;
        EXPECT_TRUE(fs::is_empty(dir.path() / "d.png")) << c.what;
    }
}

TEST(Outputs, ALinkIsWrittenThroughAndKept) {
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    dir.write("real/out.png", "earlier");
    // Link targets resolve from the directory that holds the link, not from the working directory.
    // The second link names a file that does not exist yet in a directory that does, so the run
    // has to create it.
    fs::create_symlink("real/out.png", dir.path() / "out.png");
    fs::create_symlink("real/missing.png", dir.path() / "dangling.png");
    ToolResult r = runEm8run({"--demo", "-o", dir.file("out.png"), "--fb", dir.file("dangling.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "out.png"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.png"));
    // The channel count tells the two images apart: three for the target, one for the frame
    // buffer. Decoding as PNG also shows that the text "earlier" was replaced.
    EXPECT_EQ(readPng(dir.file("real/out.png")).channels, 3);
    EXPECT_EQ(readPng(dir.file("real/missing.png")).channels, 1);
    std::vector<std::string> real;
    for (const auto &e : fs::directory_iterator(dir.path() / "real")) real.push_back(e.path().filename());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(real.begin(), real.end());
    EXPECT_EQ(real, (std::vector<std::string>{"missing.png", "out.png"}));  // no temporary left
}

TEST(Outputs, LinksThatLoopOrMeetAreRefusedBeforeTheSceneRuns) {
    TempDir dir;
    fs::create_symlink("b.png", dir.path() / "a.png");
    fs::create_symlink("a.png", dir.path() / "b.png");
    dir.write("f.png", "earlier");
    fs::create_symlink("f.png", dir.path() / "alias.png");
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const std::vector<Case> cases = {
        {{"--demo", "-o", dir.file("a.png")}, "Too many levels of symbolic links"},
        {{"--demo", "-o", dir.file("alias.png"), "--fb", dir.file("f.png")},
         "-o and --fb name the same file"},
    };
    // Both cases share one directory, so the checks after the loop cover what the two refused runs
    // left together.
    for (const Case &c : cases) {
        ToolResult r = runEm8run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(contentOf(dir.file("f.png")), "earlier");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.png", "alias.png", "b.png", "f.png"}));
}

}  // namespace
