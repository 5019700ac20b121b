/*
 * Moves bytes between one client's socket and its two buffers. fill appends to in_ and consume
 * retires bytes by advancing inPos_; flush sends from out_ and advances outPos_. Bytes before
 * either position are spent, and are erased only now and then because erasing shifts the rest.
 */
#include "os/connection.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>

namespace em8::os {

bool Connection::fill(size_t maxBuffered) {
    constexpr size_t kChunk = 64 * 1024;
    // Keep the unread bytes at the front, so that the buffer does not grow
    // without bound while a long stream of requests passes through it.
    if (inPos_ > 0 && inPos_ >= in_.size() / 2) {
        in_.erase(in_.begin(), in_.begin() + static_cast<long>(inPos_));
        inPos_ = 0;
    }
    // Only unread bytes count: with maxBuffered 100000 and 90000 unread, 10000 more may come in.
    // Comparing first keeps the unsigned subtraction from wrapping.
    size_t room = maxBuffered > in_.size() - inPos_ ? maxBuffered - (in_.size() - inPos_) : 0;
    if (room == 0) return true;
    const size_t want = room < kChunk ? room : kChunk;
    const size_t old = in_.size();
    in_.resize(old + want);
    ssize_t n;
    do n = ::recv(fd_.get(), in_.data() + old, want, 0);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        in_.resize(old);
        // want is at least 1 here, so 0 can only mean the peer's end of stream.
        inputEnded_ = n == 0;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    in_.resize(old + static_cast<size_t>(n));
    return true;
}

void Connection::close() {
    fd_.reset();
    in_.clear();
    out_.clear();
    inPos_ = outPos_ = 0;
}

void Connection::consume(size_t n) {
    inPos_ += n;
    if (inPos_ == in_.size()) {
        in_.clear();
        inPos_ = 0;
    }
}

void Connection::writeThrough(std::span<const uint8_t> bytes) {
    const size_t waiting = out_.size() - outPos_;
    iovec parts[2] = {{out_.data() + outPos_, waiting}, {const_cast<uint8_t *>(bytes.data()), bytes.size()}};
    msghdr m{};
    m.msg_iov = waiting ? parts : parts + 1;
    m.msg_iovlen = waiting ? 2 : 1;
    ssize_t n = -1;
    if (fd_) {
        do n = ::sendmsg(fd_.get(), &m, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
    }
    // A failure shows at the next flush, which meets it again.
    size_t sent = n > 0 ? static_cast<size_t>(n) : 0;
    // With 100 waiting and 70000 new, 60 sent moves outPos_ by 60 and queues all 70000; 5000 sent
    // takes 4900 of the new bytes and queues 65100.
    if (sent < waiting) {
        outPos_ += sent;
        out_.insert(out_.end(), bytes.begin(), bytes.end());
        return;
    }
    sent -= waiting;
    out_.clear();
    outPos_ = 0;
    out_.insert(out_.end(), bytes.begin() + static_cast<long>(sent), bytes.end());
}

bool Connection::flush() {
    while (outPos_ < out_.size()) {
        ssize_t n = ::send(fd_.get(), out_.data() + outPos_, out_.size() - outPos_, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            return false;
        }
        outPos_ += static_cast<size_t>(n);
    }
    if (outPos_ == out_.size()) {
        out_.clear();
        outPos_ = 0;
    } else if (outPos_ > (1u << 20) && outPos_ >= out_.size() / 2) {
        // At least half is spent by now, so the erase never moves more bytes than it drops.
        out_.erase(out_.begin(), out_.begin() + static_cast<long>(outPos_));
        outPos_ = 0;
    }
    return true;
}

}  // namespace em8::os
