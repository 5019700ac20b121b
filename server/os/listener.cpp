/*
 * Opens the listening sockets of one display and accepts connections from them. The order in open
 * matters: binding the abstract name claims the display, then the path is checked for a live
 * server, cleared and bound, and TCP comes last. A failure on the way returns an empty set. The
 * set owns the socket file through socketPath_ and unlinks it when it is destroyed or assigned
 * over.
 */
#include "os/listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace em8::os {
namespace {

std::string errnoText(const std::string &what) { return what + ": " + std::strerror(errno); }

UniqueFd newSocket(int domain) {
    return UniqueFd(::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

bool bindUnix(int fd, const std::string &path, bool abstract) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // One byte is kept for the leading or closing zero. On Linux, where sun_path has 108 bytes,
    // the longest path accepted is 106.
    if (path.size() + 1 >= sizeof addr.sun_path) return false;
    // An abstract name starts with a zero byte and is not a file.
    std::memcpy(addr.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    // Every byte within the length belongs to an abstract name, so passing sizeof addr would bind
    // a different, zero-padded one. /tmp/.X11-unix/X0 has 17 characters, and its abstract form
    // takes 18 after the offset.
    const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
    return ::bind(fd, reinterpret_cast<sockaddr *>(&addr), len) == 0;
}

// A stale socket file of a server that died can be taken over; a live one
// means the display is in use.
bool socketInUse(const std::string &path) {
    UniqueFd probe = newSocket(AF_UNIX);
    if (!probe) return false;
    // Made blocking, because a non-blocking connect to a live server with a full queue fails with
    // EAGAIN, which would pass for a dead socket.
    int flags = ::fcntl(probe.get(), F_GETFL);
    ::fcntl(probe.get(), F_SETFL, flags & ~O_NONBLOCK);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), std::min(path.size(), sizeof addr.sun_path - 1));
    return ::connect(probe.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
}

}  // namespace

Listeners Listeners::open(const ListenOptions &options, std::string &error) {
    Listeners result;
    std::string name = "X";
    name += std::to_string(options.display);
    if (options.unixSocket) {
        const std::string path = options.socketDir + "/" + name;
        // The directory is shared by every user's servers: sticky, world-writable.
        if (::mkdir(options.socketDir.c_str(), 01777) == 0) ::chmod(options.socketDir.c_str(), 01777);
        // The abstract name first: a server that holds it serves the display
        // (clients try it before the file), whatever became of its file.
        UniqueFd abstractFd = newSocket(AF_UNIX);
        const bool abstractBound = abstractFd && bindUnix(abstractFd.get(), path, true);
        if (!abstractBound && errno == EADDRINUSE) {
            error = "display :" + std::to_string(options.display) + " is in use (@" + path + ")";
            return Listeners();
        }
        struct stat st{};
        // lstat does not follow a symbolic link: the link itself is judged and, being no socket,
        // is left in place and reported as in use.
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISSOCK(st.st_mode) || socketInUse(path)) {
                error = "display :" + std::to_string(options.display) + " is in use (" + path + ")";
                return Listeners();
            }
            ::unlink(path.c_str());
        }
        UniqueFd fd = newSocket(AF_UNIX);
        if (!fd || !bindUnix(fd.get(), path, false) || ::listen(fd.get(), 64) != 0) {
            error = errnoText("cannot listen on " + path);
            return Listeners();
        }
        // Set only now that the file is this server's own, so an earlier return never unlinks
        // another's. If TCP fails below, destroying result removes the file again.
        result.socketPath_ = path;
        result.listeners_.push_back({std::move(fd), true, path});
        if (abstractBound && ::listen(abstractFd.get(), 64) == 0)
            result.listeners_.push_back({std::move(abstractFd), true, std::string(1, '@').append(path)});
    }
    if (options.tcp) {
        UniqueFd fd = newSocket(AF_INET);
        // SO_REUSEADDR lets a restarted server bind the port while old connections linger in
        // TIME_WAIT.
        int one = 1;
        ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(6000 + options.display));
        addr.sin_addr.s_addr = htonl(options.tcpAnyAddress ? INADDR_ANY : INADDR_LOOPBACK);
        if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            ::listen(fd.get(), 64) != 0) {
            error = errnoText("cannot listen on TCP port " + std::to_string(6000 + options.display));
            return Listeners();
        }
        result.listeners_.push_back({std::move(fd), false, "tcp:" + std::to_string(6000 + options.display)});
    }
    if (result.listeners_.empty()) error = "no socket to listen on";
    return result;
}

// exchange leaves the source's path empty, so its destructor does not unlink the file that the new
// owner serves.
Listeners::Listeners(Listeners &&other) noexcept
    : listeners_(std::move(other.listeners_)), socketPath_(std::exchange(other.socketPath_, {})) {}

Listeners &Listeners::operator=(Listeners &&other) noexcept {
    if (this != &other) {
        if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
        listeners_ = std::move(other.listeners_);
        socketPath_ = std::exchange(other.socketPath_, {});
    }
    return *this;
}

Listeners::~Listeners() {
    if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
}

Accepted Listeners::accept(size_t i) const {
    const Listener &l = listeners_.at(i);
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    UniqueFd fd(::accept4(l.fd.get(), reinterpret_cast<sockaddr *>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd) return {};
    bool local = l.local;
    if (peer.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&peer);
        local = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
        int one = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return {std::move(fd), local};
}

}  // namespace em8::os
