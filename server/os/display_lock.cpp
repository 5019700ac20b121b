#include "os/display_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "os/unique_fd.h"

namespace em8::os {
namespace {

// The pid in a lock file ("%10d\n"), or 0 when it cannot be read.
pid_t lockOwner(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char buf[16] = {};
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    return n > 0 ? static_cast<pid_t>(std::atol(buf)) : 0;
}

bool processAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Takes a dead server's lock out of the way.  Servers starting at once all
// find it dead: unlinked by name, the second would remove the lock the
// first has just linked in its place, and both would serve the display.
// Renamed aside instead, the file taken is the one looked at; a live lock
// taken by mistake goes back.  False when the display turned out taken.
bool removeStale(const std::string &path, const std::string &aside) {
    if (::rename(path.c_str(), aside.c_str()) != 0) return errno == ENOENT;  // someone else removed it
    const bool live = processAlive(lockOwner(aside));
    if (live) (void)::link(aside.c_str(), path.c_str());  // back (unless a third took the name meanwhile)
    ::unlink(aside.c_str());
    return !live;
}

// Servers of this kind taking a display in the same directory do so one at
// a time: the check of a lock and the removal of a dead one are not one
// step, and a third server linking its lock between another's two steps
// would share the display with it.  The kernel drops the hold when a
// server dies; one that holds it too long (another user's, say) is waited
// for 2 s at most, and the lock file alone decides then.
class DirectoryHold {
public:
    explicit DirectoryHold(const std::string &dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!fd_) return;
        for (int waited = 0; waited < 2000; ++waited) {
            if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK) return;
            ::usleep(1000);
        }
    }

private:
    UniqueFd fd_;  // closing it lets the hold go
};

}  // namespace

DisplayLock DisplayLock::take(int display, std::string &error, const std::string &dir) {
    const std::string path = dir + "/.X" + std::to_string(display) + "-lock";
    const std::string temp = path + "." + std::to_string(::getpid());
    DirectoryHold hold(dir);
    // Written whole under a private name, then linked into place: link
    // fails when the lock exists, so only one server can win.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0444);
    if (fd < 0) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return DisplayLock();
    }
    char pid[16];
    const int len = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(::getpid()));
    const bool written = ::write(fd, pid, static_cast<size_t>(len)) == len;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        error = "cannot write " + temp;
        return DisplayLock();
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            return DisplayLock(path);
        }
        if (errno != EEXIST) break;
        const pid_t owner = lockOwner(path);
        const bool live = processAlive(owner);
        if (live || !removeStale(path, temp + ".stale")) {
            ::unlink(temp.c_str());
            error = "display :" + std::to_string(display) + " is in use" +
                    (live ? " (server pid " + std::to_string(owner) + ")" : std::string());
            return DisplayLock();
        }
    }
    ::unlink(temp.c_str());
    error = "cannot lock display :" + std::to_string(display) + " (" + path + ")";
    return DisplayLock();
}

DisplayLock &DisplayLock::operator=(DisplayLock &&other) noexcept {
    if (this != &other) {
        if (held()) ::unlink(path_.c_str());
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

DisplayLock::~DisplayLock() {
    if (held()) ::unlink(path_.c_str());
}

}  // namespace em8::os
