#include "dispatch/request.h"

#include <bit>

namespace em8::dispatch {

Request::Request(std::span<const uint8_t> bytes, bool bigHeader, ByteOrder order) : order_(order) {
    if (bigHeader) {
        // Opcode, data byte and a zero length, then the real length: drop
        // the real length and leave the zero in its place.
        regular_.resize(bytes.size() - 4);
        std::memcpy(regular_.data(), bytes.data(), 4);
        std::memcpy(regular_.data() + 4, bytes.data() + 8, bytes.size() - 8);
        bytes_ = regular_;
    } else {
        bytes_ = bytes;
    }
}

std::vector<uint32_t> Request::valueList(size_t offset, uint32_t mask) const {
    const ValueWords values = valueWords(offset, mask);
    return {values.words.begin(), values.words.begin() + static_cast<long>(values.count)};
}

Request::ValueWords Request::valueWords(size_t offset, uint32_t mask) const {
    ValueWords v;
    v.count = static_cast<size_t>(std::popcount(mask));
    if (remaining(offset) != v.count * 4) badLength();
    for (size_t i = 0; i < v.count; ++i) v.words[i] = card32(offset + 4 * i);
    return v;
}

}  // namespace em8::dispatch
