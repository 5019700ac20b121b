#include "os/display_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

DisplayLock DisplayLock::take(int display, std::string &error, const std::string &dir) {
    const std::string path = dir + "/.X" + std::to_string(display) + "-lock";
    const std::string temp = path + "." + std::to_string(::getpid());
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
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            return DisplayLock(path);
        }
        if (errno != EEXIST) break;
        const pid_t owner = lockOwner(path);
        if (processAlive(owner)) {
            ::unlink(temp.c_str());
            error = "display :" + std::to_string(display) + " is in use (server pid " + std::to_string(owner) + ")";
            return DisplayLock();
        }
        ::unlink(path.c_str());  // a dead server's lock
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
