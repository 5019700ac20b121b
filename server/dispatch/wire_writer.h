// Builds what the server sends: replies, events and errors, in the
// client's byte order.  Wire structures (xcb's descriptions of the
// protocol) are filled with values already put in the client's order and
// appended whole; lists are appended value by value.  The bytes are built
// in storage handed from one writer to the next, so that answering in the
// steady state allocates nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dispatch/byte_order.h"

namespace em8::dispatch {

// The storage of the last writer that finished, kept for the next one (a
// writer made while another is alive starts with storage of its own).
class SpareWireBytes {
public:
    static std::vector<uint8_t> take() {
        std::vector<uint8_t> b;
        b.swap(spare());
        b.clear();
        return b;
    }
    static void keep(std::vector<uint8_t> &&b) {
        // A huge reply's storage is not kept for the rest of the server's life.
        constexpr size_t kKeptAtMost = size_t{4} << 20;
        if (b.capacity() > spare().capacity() && b.capacity() <= kKeptAtMost) spare().swap(b);
    }

private:
    static std::vector<uint8_t> &spare() {
        static std::vector<uint8_t> bytes;
        return bytes;
    }
};

class WireWriter {
public:
    explicit WireWriter(ByteOrder order) : order_(order), bytes_(SpareWireBytes::take()) {}
    ~WireWriter() { SpareWireBytes::keep(std::move(bytes_)); }
    WireWriter(WireWriter &&other) noexcept : order_(other.order_), bytes_(std::move(other.bytes_)) {}
    WireWriter(const WireWriter &) = delete;
    WireWriter &operator=(const WireWriter &) = delete;
    WireWriter &operator=(WireWriter &&) = delete;

    const ByteOrder &order() const { return order_; }

    template <class S>
    void put(const S &s) {
        static_assert(std::is_trivially_copyable_v<S>);
        append(&s, sizeof(S));
    }
    void card8(uint8_t v) { bytes_.push_back(v); }
    void card16(uint16_t v) { putValue(order_(v)); }
    void card32(uint32_t v) { putValue(order_(v)); }
    void int16(int16_t v) { putValue(order_(v)); }
    void int32(int32_t v) { putValue(order_(v)); }
    void raw(std::span<const uint8_t> b) { append(b.data(), b.size()); }
    void string(std::string_view s) {
        raw({reinterpret_cast<const uint8_t *>(s.data()), s.size()});
    }
    void zeros(size_t n) { bytes_.resize(bytes_.size() + n, 0); }
    // Pads to a multiple of four bytes.
    void pad() { zeros((4 - bytes_.size() % 4) % 4); }

    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t> &bytes() { return bytes_; }

private:
    template <class T>
    void putValue(T v) {
        append(&v, sizeof v);
    }
    void append(const void *p, size_t n) {
        if (n == 0) return;
        const size_t old = bytes_.size();
        bytes_.resize(old + n);
        std::memcpy(bytes_.data() + old, p, n);
    }

    ByteOrder order_;
    std::vector<uint8_t> bytes_;
};

}  // namespace em8::dispatch
