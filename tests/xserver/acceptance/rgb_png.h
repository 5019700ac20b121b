// 24-bit RGB images as PNG files (libpng), for the target shots Xem8 writes
// and the difference images the checker leaves behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace em8::acceptance {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
    const uint8_t *at(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
    uint8_t *at(int x, int y) { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};

// False with a message when the file is not a readable PNG.
bool readPng(const std::string &path, RgbImage &image, std::string &error);
bool writePng(const std::string &path, const RgbImage &image, std::string &error);

}  // namespace em8::acceptance
