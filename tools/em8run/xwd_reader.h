// Reading 8-bit X window dumps (the format written by xwd): the header,
// the colour entries and the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace em8run {

struct XwdColor {
    uint32_t pixel = 0;
    uint16_t red = 0, green = 0, blue = 0;
    uint8_t flags = 0;  // DoRed | DoGreen | DoBlue
};

struct XwdImage {
    int width = 0;
    int height = 0;
    int visualClass = 0;  // StaticGray .. DirectColor
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    int colormapEntries = 0;
    std::vector<XwdColor> colors;
    std::vector<uint8_t> pixels;  // row-major, width bytes a row
};

// Limits a dump must meet to be shown.
struct XwdLimits {
    int maxWidth = 32767;
    int maxHeight = 32767;
    uint64_t maxPixels = uint64_t{1} << 26;
};

// Parses a whole dump held in memory; `name` is used in messages.  Accepts
// only ZPixmap, depth 8, 8 bits per pixel.  The header's own byte order is
// found from its version field (the file may be big- or little-endian as
// written).  Throws RunError naming the problem.
XwdImage parseXwd(const std::vector<uint8_t> &bytes, const std::string &name,
                  const XwdLimits &limits = {});

// Reads and parses a file.  Files larger than maxFileBytes are refused.
XwdImage readXwd(const std::string &path, const XwdLimits &limits = {});

}  // namespace em8run
