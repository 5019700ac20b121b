// The target pixel of three 16-bit colour components, as a model computes it
// independently of the module: the high byte of each, red in bits 0-7,
// green in 8-15, blue in 16-23.
#pragma once

#include <cstdint>

namespace em8::test {

constexpr uint32_t targetWord(uint16_t r, uint16_t g, uint16_t b) {
    return static_cast<uint32_t>(r >> 8) | static_cast<uint32_t>(g >> 8) << 8 |
           static_cast<uint32_t>(b >> 8) << 16;
}

}  // namespace em8::test
