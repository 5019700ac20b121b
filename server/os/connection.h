// One client's socket with its input and output buffers.  Reads and writes
// never block: what cannot be written now waits for the socket to drain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "os/unique_fd.h"

namespace em8::os {

// An allocator whose vectors leave new elements uninitialised when they
// grow (resize): the input buffer grows by a whole read's room before the
// socket fills it, and zeroing that room cost more than the requests in it.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <class U>
    void construct(U *p) noexcept {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

class Connection {
public:
    Connection(UniqueFd fd, bool local) : fd_(std::move(fd)), local_(local) {}

    int fd() const { return fd_.get(); }
    bool local() const { return local_; }

    // Reads what the socket has, up to a bound on the buffered input.
    // False when the peer closed the connection (or shut its side: then
    // inputEnded(), and what was read is still there) or it failed.
    bool fill(size_t maxBuffered);
    bool inputEnded() const { return inputEnded_; }
    std::span<const uint8_t> input() const { return {in_.data() + inPos_, in_.size() - inPos_}; }
    void consume(size_t n);

    // Buffers the bytes; a large block (an image, say) is offered to the
    // socket at once behind what waits, and only what it does not take is
    // copied into the buffer.
    void write(std::span<const uint8_t> bytes) {
        if (bytes.size() >= kWriteThrough) writeThrough(bytes);
        else out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    // Writes what the socket takes now; false when the connection failed.
    bool flush();
    size_t pendingOutput() const { return out_.size() - outPos_; }
    // Closes the socket and drops both buffers.
    void close();
    bool open() const { return static_cast<bool>(fd_); }

private:
    static constexpr size_t kWriteThrough = 64 * 1024;
    void writeThrough(std::span<const uint8_t> bytes);

    UniqueFd fd_;
    bool local_;
    bool inputEnded_ = false;
    std::vector<uint8_t, UninitialisedAllocator<uint8_t>> in_;
    size_t inPos_ = 0;
    std::vector<uint8_t> out_;
    size_t outPos_ = 0;
};

}  // namespace em8::os
