// 8-bit ZPixmap window dumps as xwd writes them: the header (big-endian),
// the colours, the pixel values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace em8::acceptance {

struct XwdImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // one byte a pixel, rows top to bottom
    // The colour of each pixel value as the dump records it (16-bit
    // components, red green blue); values the dump leaves out are black.
    std::array<std::array<uint16_t, 3>, 256> colours{};
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False with a message for anything but an 8-bit, 8 bits-a-pixel ZPixmap
// (xwd writes a 24-bit composite when windows use different colormaps and
// the server offers deeper visuals: such a dump is refused too).
bool readXwd(const std::string &path, XwdImage &image, std::string &error);

}  // namespace em8::acceptance
