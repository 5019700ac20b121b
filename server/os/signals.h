// The signals the server acts on, read from a descriptor in the event loop
// rather than in a handler: SIGUSR1 (write the screen shots), SIGTERM,
// SIGINT and SIGHUP (stop).  SIGPIPE is ignored: a client that goes away
// is seen as a failed write.
#pragma once

#include <vector>

#include "os/unique_fd.h"

namespace em8::os {

class SignalQueue {
public:
    // Blocks the signals for normal delivery; call before any thread starts.
    SignalQueue();
    int fd() const { return fd_.get(); }
    // The signals that arrived since the last call.
    std::vector<int> take();

private:
    UniqueFd fd_;
};

}  // namespace em8::os
