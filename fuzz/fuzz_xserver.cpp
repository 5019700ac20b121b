// Xem8's request decoder and every request handler, in process: a client
// on a socket pair sends a valid connection set-up in the byte order the
// input's first byte chooses (bit 0: most significant byte first), then the
// rest of the input as its requests, and shuts its side; the server serves
// it as it serves any client, to its last reply.  One small screen with the
// module wired in, as Xem8 makes it, and the built-in font.  The client leaving resets the server
// (what it retained goes too), so every input meets a fresh server
// generation.  A sanitizer report, a crash or a client the server never
// finishes with is a finding.
#include <sys/socket.h>
#include <xcb/xproto.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dispatch/screens.h"
#include "dispatch/xserver.h"
#include "server.h"
#include "tools/host_wiring.h"

namespace {

using em8::dispatch::Client;
using em8::dispatch::xserver;

// Turns of the loop one input may take: far more than serving 64 requests
// a turn needs; past them the client is closed (a delayed XTEST FakeInput
// may hold it for seconds).
constexpr int kMaxTurns = 4096;

// Every generation starts with the built-in font alone: opening fonts
// from disk would take most of the time (a SetFontPath request can still
// reach them), and a path an input set must not reach the next.
void addScreen() {
    const std::vector<std::string> builtins{"built-ins"};
    em8::server::SetFontPath(builtins);
    ScreenPtr pScreen = em8::server::AddScreen({.width = 64, .height = 48});
    if (!pScreen || !em8::wireModule(pScreen)) {
        std::fprintf(stderr, "fuzz_xserver: cannot make the screen\n");
        std::abort();
    }
    em8::dispatch::prepareScreens();
}

bool startServer() {
    addScreen();
    auto &server = xserver();
    server.setResetWhenIdle(true);
    server.setHooks({.onReset = [] {
        em8::server::ResetServer();
        addScreen();
    }});
    return true;
}

std::vector<uint8_t> setUpRequest(bool msbFirst) {
    xcb_setup_request_t q{};
    q.byte_order = msbFirst ? 'B' : 'l';
    const uint16_t major = 11;
    q.protocol_major_version = msbFirst ? static_cast<uint16_t>(major << 8) : major;
    std::vector<uint8_t> bytes(sizeof q);
    std::memcpy(bytes.data(), &q, sizeof q);
    return bytes;
}

// Reads and drops what the server wrote to the client.
void drain(int fd) {
    uint8_t sink[65536];
    while (::recv(fd, sink, sizeof sink, 0) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool started = startServer();
    (void)started;
    if (size == 0) return 0;
    std::vector<uint8_t> stream = setUpRequest(data[0] & 1);
    stream.insert(stream.end(), data + 1, data + size);

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    em8::os::UniqueFd peer(fds[1]);
    auto &server = xserver();
    Client *client = server.adopt(em8::os::Connection(em8::os::UniqueFd(fds[0]), true));
    if (!client) std::abort();  // a slot of an earlier input was never freed
    const int index = client->index();

    size_t sent = 0;
    bool shut = false;
    for (int turn = 0; server.client(index); ++turn) {
        Client *c = server.client(index);
        if (c->retained()) {
            // It left in a Retain close-down mode: what it kept goes now.
            server.resetNow();
            break;
        }
        if (turn == kMaxTurns) {
            // Only a suspension holds a client this long; anything else
            // is a server that never finishes a client: a finding.
            server.closeClient(*c);
        }
        if (sent < stream.size()) {
            const ssize_t n = ::send(peer.get(), stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<size_t>(n);
        }
        if (sent == stream.size() && !shut) shut = ::shutdown(peer.get(), SHUT_WR) == 0;
        server.serveReady();
        drain(peer.get());
        if (turn > 2 * kMaxTurns) {
            std::fprintf(stderr, "fuzz_xserver: the client is never let go\n");
            std::abort();
        }
    }
    return 0;
}
