// The sockets a display listens on: the UNIX socket of display n in
// /tmp/.X11-unix, its abstract twin, and TCP port 6000 + n when asked.
#pragma once

#include <string>
#include <vector>

#include "os/unique_fd.h"

namespace em8::os {

struct ListenOptions {
    int display = 0;
    bool unixSocket = true;  // the path socket and the abstract one
    bool tcp = false;
    bool tcpAnyAddress = false;  // false: loopback only
    std::string socketDir = "/tmp/.X11-unix";
};

struct Listener {
    UniqueFd fd;
    bool local;  // connections through it count as local (UNIX or loopback)
    std::string description;
};

// An accepted connection and whether it came from this machine.
struct Accepted {
    UniqueFd fd;
    bool local;
};

class Listeners {
public:
    // Opens every socket the options ask for.  On failure returns an empty
    // set and a message in error (a display already in use, say).
    static Listeners open(const ListenOptions &options, std::string &error);
    Listeners() = default;  // listens on nothing
    Listeners(Listeners &&other) noexcept;
    Listeners &operator=(Listeners &&other) noexcept;
    Listeners(const Listeners &) = delete;
    Listeners &operator=(const Listeners &) = delete;
    ~Listeners();

    const std::vector<Listener> &all() const { return listeners_; }
    // Accepts one pending connection on listener i; a null fd when none.
    Accepted accept(size_t i) const;

private:
    std::vector<Listener> listeners_;
    std::string socketPath_;  // unlinked when the listeners close
};

}  // namespace em8::os
