// What a scene may cost em8run: memory in proportion to its longest line,
// not to its number of lines, and a standard input that is refused as soon
// as it passes the size limit, without being read to its end.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/em8run_harness.h"

extern char **environ;

namespace {

using namespace em8test;

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kSceneLimit = 256 * kMiB;

// The largest resident size of the children waited for so far, in bytes.
size_t childrenPeak() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

TEST(SceneInput, ManyEmptyLinesCostNoIndex) {
    TempDir dir;
    const std::string scene = "screen s0 8 8\n" + std::string(25 * kMiB, '\n') + "gc g s0\n";
    ToolResult r = runEm8run({dir.write("empty.em8", scene), "-o", dir.file("t.png"), "--no-progress"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The text itself and the server; an index of the lines would be
    // gigabytes.  (Sanitizer builds carry their shadow memory beside.)
    EXPECT_LT(childrenPeak(), 400 * kMiB);
    // An error on the last line still names it.
    r = runEm8run({dir.write("bad.em8", scene + "nonsense\n"), "--no-progress"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(":" + std::to_string(25 * kMiB + 3) + ": unknown command"), std::string::npos)
        << r.err;
}

TEST(SceneInput, StandardInputIsRefusedWhileItIsRead) {
    signal(SIGPIPE, SIG_IGN);
    int in[2], err[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::string binary = em8runBinary();
    char dash[] = "-";
    char *argv[] = {binary.data(), dash, nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(err[1]);
    // A stream of blank lines, longer than the limit: the tool must stop
    // reading and exit before the writer runs out.
    const std::string piece(kMiB, '\n');
    size_t written = 0;
    while (written < 2 * kSceneLimit) {
        ssize_t n = write(in[1], piece.data(), piece.size());
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    close(in[1]);
    std::string message;
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_LT(written, 2 * kSceneLimit);
    EXPECT_NE(message.find("the scene from standard input is too large"), std::string::npos) << message;
}

}  // namespace
