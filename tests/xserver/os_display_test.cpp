// Two servers never take one display: servers starting at once over a dead
// server's lock, a live lock, and a display whose abstract socket is held
// by a server whose socket file is gone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "os/display_lock.h"
#include "os/listener.h"

namespace {

using em8::os::DisplayLock;
using em8::os::Listeners;

class ScratchDir {
public:
    ScratchDir() {
        char name[] = "/tmp/em8-display-XXXXXX";
        path_ = ::mkdtemp(name);
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// A pid no process has: a child's, once it is reaped.
pid_t deadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

void writeLock(const std::string &dir, int display, pid_t owner) {
    FILE *f = std::fopen((dir + "/.X" + std::to_string(display) + "-lock").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%10d\n", static_cast<int>(owner));
    std::fclose(f);
}

TEST(DisplayLock, ServersStartingAtOnceOverADeadLockLeaveOneOwner) {
    ScratchDir dir;
    constexpr int kServers = 8;
    for (int round = 0; round < 20; ++round) {
        writeLock(dir.path(), 3, deadPid());
        int gate[2], results[2];
        ASSERT_EQ(::pipe(gate), 0);
        ASSERT_EQ(::pipe(results), 0);
        for (int i = 0; i < kServers; ++i) {
            if (::fork() == 0) {
                ::close(gate[1]);
                char go;
                (void)!::read(gate[0], &go, 1);  // all start together
                std::string error;
                DisplayLock lock = DisplayLock::take(3, error, dir.path());
                const char won = lock.held() ? 'W' : 'L';
                (void)!::write(results[1], &won, 1);
                ::usleep(50 * 1000);  // held while the others look
                // Exits without unlocking: the next round finds a dead lock.
                ::_exit(0);
            }
        }
        ::close(gate[0]);
        ::close(results[1]);
        ::close(gate[1]);  // go
        int winners = 0, answers = 0;
        char c;
        while (::read(results[0], &c, 1) == 1) {
            ++answers;
            winners += c == 'W';
        }
        ::close(results[0]);
        while (::wait(nullptr) > 0) {
        }
        EXPECT_EQ(answers, kServers) << "round " << round;
        EXPECT_EQ(winners, 1) << "round " << round;
    }
}

TEST(DisplayLock, ALiveOwnerKeepsItsDisplay) {
    ScratchDir dir;
    writeLock(dir.path(), 4, ::getpid());
    std::string error;
    DisplayLock lock = DisplayLock::take(4, error, dir.path());
    EXPECT_FALSE(lock.held());
    EXPECT_NE(error.find("is in use (server pid " + std::to_string(::getpid()) + ")"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/.X4-lock"));
}

TEST(Listeners, AHeldAbstractSocketMeansTheDisplayIsInUse) {
    ScratchDir dir;
    em8::os::ListenOptions options;
    options.display = 7;
    options.socketDir = dir.path();
    std::string error;
    Listeners first = Listeners::open(options, error);
    ASSERT_EQ(first.all().size(), 2u) << error;
    // The file gone, the first server still answers on the abstract name.
    std::filesystem::remove(dir.path() + "/X7");
    Listeners second = Listeners::open(options, error);
    EXPECT_TRUE(second.all().empty());
    EXPECT_NE(error.find("is in use (@"), std::string::npos) << error;
    first = Listeners();
    Listeners third = Listeners::open(options, error);
    EXPECT_EQ(third.all().size(), 2u) << error;
}

}  // namespace
