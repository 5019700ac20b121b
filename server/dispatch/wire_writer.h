// Builds what the server sends: replies, events and errors, in the
// client's byte order.  Wire structures (xcb's descriptions of the
// protocol) are filled with values already put in the client's order and
// appended whole; lists are appended value by value.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dispatch/byte_order.h"

namespace em8::dispatch {

class WireWriter {
public:
    explicit WireWriter(ByteOrder order) : order_(order) {}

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
