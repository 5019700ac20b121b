// 8-bit ZPixmap window dumps as xwd writes them: the header (big-endian),
// the colours, the pixel values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace em8::acceptance {

struct XwdImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // one byte a pixel, rows top to bottom
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False with a message for anything but an 8-bit, 8 bits-a-pixel ZPixmap.
bool readXwd(const std::string &path, XwdImage &image, std::string &error);

}  // namespace em8::acceptance
