// A connection's output reaches the peer whole and in order, whether it
// was buffered or offered to the socket at once (large blocks), while the
// socket takes only part of it; a peer that is gone fails the flush.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "os/connection.h"

namespace {

using em8::os::Connection;
using em8::os::UniqueFd;

struct Pair {
    Connection server;
    int peer;
};

// A connection whose socket holds little, so that large writes are cut.
Pair smallSocketPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const int size = 16 * 1024;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    return {Connection(UniqueFd(fds[0]), true), fds[1]};
}

std::vector<uint8_t> bytes(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// Reads from the peer while the connection flushes, until it has `want`.
std::vector<uint8_t> drain(Pair &p, size_t want) {
    std::vector<uint8_t> got;
    uint8_t buf[4096];
    while (got.size() < want) {
        EXPECT_TRUE(p.server.flush());
        const ssize_t n = ::recv(p.peer, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) got.insert(got.end(), buf, buf + n);
    }
    return got;
}

TEST(Connection, WritesSmallAndLargeReachThePeerInOrder) {
    // The sizes around the write-through threshold, behind buffered bytes
    // and behind a block the socket did not take whole.
    const std::vector<std::vector<size_t>> sequences = {
        {40, 300000},
        {300000},
        {65535, 65536, 7},
        {12, 200000, 100, 150000, 3},
    };
    for (const auto &sizes : sequences) {
        Pair p = smallSocketPair();
        std::vector<uint8_t> sent;
        uint8_t first = 0;
        for (size_t n : sizes) {
            const std::vector<uint8_t> b = bytes(n, first++);
            p.server.write(b);
            sent.insert(sent.end(), b.begin(), b.end());
        }
        EXPECT_GT(p.server.pendingOutput(), 0u);  // the socket took only part
        EXPECT_EQ(drain(p, sent.size()), sent);
        EXPECT_EQ(p.server.pendingOutput(), 0u);
        ::close(p.peer);
    }
}

TEST(Connection, AWriteToAPeerThatIsGoneFailsTheFlush) {
    Pair p = smallSocketPair();
    ::close(p.peer);
    p.server.write(bytes(100000, 0));
    EXPECT_FALSE(p.server.flush());
}

}  // namespace
