// A client's byte order.  The server keeps every value in its own order and
// swaps on the way in and out for clients of the other order, as X servers
// do; swapping is its own inverse, so one call serves both directions.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>

namespace em8::dispatch {

template <std::integral T>
constexpr T byteSwapped(T v) {
    if constexpr (sizeof(T) == 1) {
        return v;
    } else if constexpr (sizeof(T) == 2) {
        auto u = static_cast<uint16_t>(v);
        return static_cast<T>(static_cast<uint16_t>(u << 8 | u >> 8));
    } else if constexpr (sizeof(T) == 4) {
        return static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(v)));
    } else {
        return static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(v)));
    }
}

class ByteOrder {
public:
    // The first byte of the connection set-up: 'B' (0x42) MSB first, 'l'
    // (0x6c) LSB first.
    static constexpr uint8_t kMsbFirst = 0x42;
    static constexpr uint8_t kLsbFirst = 0x6c;

    ByteOrder() = default;
    explicit ByteOrder(bool msbFirst)
        : swapped_(msbFirst != (std::endian::native == std::endian::big)) {}

    bool swapped() const { return swapped_; }
    bool msbFirst() const { return swapped_ != (std::endian::native == std::endian::big); }

    template <std::integral T>
    T operator()(T v) const {
        return swapped_ ? byteSwapped(v) : v;
    }

private:
    bool swapped_ = false;
};

}  // namespace em8::dispatch
