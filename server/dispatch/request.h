// One request as the client sent it: its bytes with the header made
// regular (a BIG-REQUESTS length word is taken out, so that every request
// body starts at byte 4) and readers that swap for the client's order.
// Every read is bounds-checked: reading past the end is BadLength.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dispatch/byte_order.h"
#include "dispatch/protocol_error.h"

namespace em8::dispatch {

class Request {
public:
    // bytes: the whole request, header included, as it arrived.
    Request(std::span<const uint8_t> bytes, bool bigHeader, ByteOrder order);
    Request(const Request &) = delete;  // bytes_ may point into regular_
    Request &operator=(const Request &) = delete;

    uint8_t opcode() const { return bytes_[0]; }
    uint8_t data() const { return bytes_[1]; }  // the header's second byte
    size_t size() const { return bytes_.size(); }
    const ByteOrder &order() const { return order_; }

    // The fixed part of a request as its wire structure (fields still in
    // the client's order: read them through order()).  BadLength when the
    // request is shorter.
    template <class S>
    S fixed() const {
        static_assert(std::is_trivially_copyable_v<S>);
        if (bytes_.size() < sizeof(S)) badLength();
        S s;
        std::memcpy(&s, bytes_.data(), sizeof(S));
        return s;
    }
    // The request must be exactly this long (rounded up to 4 bytes).
    void requireSize(size_t n) const {
        if (bytes_.size() != ((n + 3) & ~size_t{3})) badLength();
    }
    void requireAtLeast(size_t n) const {
        if (bytes_.size() < n) badLength();
    }

    uint8_t card8(size_t offset) const { return at(offset, 1)[0]; }
    uint16_t card16(size_t offset) const { return order_(load<uint16_t>(offset)); }
    uint32_t card32(size_t offset) const { return order_(load<uint32_t>(offset)); }
    int16_t int16(size_t offset) const { return static_cast<int16_t>(card16(offset)); }
    int32_t int32(size_t offset) const { return static_cast<int32_t>(card32(offset)); }
    std::span<const uint8_t> bytes(size_t offset, size_t n) const {
        if (n == 0) return {};
        return {at(offset, n), n};
    }
    std::string_view string(size_t offset, size_t n) const {
        auto b = bytes(offset, n);
        return {reinterpret_cast<const char *>(b.data()), b.size()};
    }
    // Bytes from offset to the end of the request.
    size_t remaining(size_t offset) const { return offset < bytes_.size() ? bytes_.size() - offset : 0; }

    // A list of CARD32 values after a value-mask (one per set bit), as
    // CreateWindow, ChangeGC and ConfigureWindow carry them: BadLength
    // unless the request holds exactly that many.
    std::vector<uint32_t> valueList(size_t offset, uint32_t mask) const;
    // The same list in fixed storage (a mask has at most 32 bits), for
    // requests that must not allocate.
    struct ValueWords {
        std::array<uint32_t, 32> words;
        size_t count;
        std::span<const uint32_t> span() const { return {words.data(), count}; }
    };
    ValueWords valueWords(size_t offset, uint32_t mask) const;

private:
    const uint8_t *at(size_t offset, size_t n) const {
        if (offset > bytes_.size() || n > bytes_.size() - offset) badLength();
        return bytes_.data() + offset;
    }
    template <class T>
    T load(size_t offset) const {
        T v;
        std::memcpy(&v, at(offset, sizeof v), sizeof v);
        return v;
    }

    std::vector<uint8_t> regular_;  // a copy only for BIG-REQUESTS headers
    std::span<const uint8_t> bytes_;
    ByteOrder order_;
};

}  // namespace em8::dispatch
