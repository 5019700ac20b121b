// PNG files in and out.  Output is written as a PendingFile: nothing
// half-written is left under the final name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pending_file.h"

namespace em8run {

// 8-bit samples, `channels` a pixel (1 gray, 3 RGB), rows packed, as a PNG.
// Throws RunError.
PendingFile writePng(const std::string &path, int width, int height, int channels,
                     std::span<const uint8_t> samples);

struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major, width bytes a row
};

// Reads an 8-bit grayscale PNG (no alpha, no palette, no 16-bit samples):
// the sample values are the pixel values.  Images larger than maxPixels are
// refused.  Throws RunError naming the problem.
GrayImage readGrayPng(const std::string &path, uint64_t maxPixels);

}  // namespace em8run
