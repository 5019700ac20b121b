// The XWD reader of em8run on arbitrary bytes: it either refuses the input
// with its own error, or returns an image whose size, colours and pixels
// agree with an independent reading of the header.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/em8run/scene_error.h"
#include "tools/em8run/xwd_reader.h"

namespace {

// Parses the input with small size limits, then decodes the raw header a second time with field()
// and compares every accepted image with it. The checks run in a set order: the file length before
// any header field is read, the byte order before the other fields, and the image's size and pixel
// count before its pixels are indexed. A disagreement aborts through fail, while a RunError from
// the parser counts as a proper refusal.
[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "XWD reader: %s\n", what);
    std::abort();
}

// Does no bounds check, so the caller must first know that 4 * index + 4 bytes exist. Each byte is
// widened before shifting, because a set top bit shifted by 24 would not fit a signed int.
uint32_t field(const uint8_t *data, int index, bool bigEndian) {
    const uint8_t *p = data + 4 * index;
    return bigEndian ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                     : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    em8run::XwdLimits limits;
    limits.maxWidth = 512;
    limits.maxHeight = 512;
    // Tighter than the two side limits together: 512 x 128 is exactly 65536 pixels and passes, 512
    // x 512 does not.
    limits.maxPixels = 1 << 16;
    em8run::XwdImage image;
    try {
        image = em8run::parseXwd(bytes, "fuzz.xwd", limits);
    } catch (const em8run::RunError &) {
        return 0;  // refused with a message: fine
    }

    // Accepted: the header is 25 32-bit fields, file version 7 in field 1
    // tells the byte order.
    if (size < 100) fail("accepted a file shorter than its header");
    // A little-endian 7 read this way gives 0x07000000, so the two orders cannot be confused.
    const bool big = field(data, 1, true) == 7;
    if (!big && field(data, 1, false) != 7) fail("accepted a file version other than 7");
    const uint32_t headerSize = field(data, 0, big);
    const uint32_t width = field(data, 4, big), height = field(data, 5, big);
    const uint32_t bytesPerLine = field(data, 12, big), ncolors = field(data, 19, big);
    if (field(data, 2, big) != 2 || field(data, 3, big) != 8 || field(data, 11, big) != 8)
        fail("accepted a format other than 8-bit ZPixmap");
    if (image.width <= 0 || image.height <= 0 || uint32_t(image.width) != width ||
        uint32_t(image.height) != height || image.width > limits.maxWidth ||
        image.height > limits.maxHeight ||
        uint64_t(image.width) * uint64_t(image.height) > limits.maxPixels)
        fail("size");
    if (image.visualClass < 0 || image.visualClass > 5) fail("visual class");
    if (image.colors.size() != ncolors || ncolors > 256) fail("colour count");
    for (const em8run::XwdColor &c : image.colors)
        if (c.pixel > 0xff) fail("colour entry pixel");
    if (image.visualClass >= 4)
        for (uint32_t mask : {image.redMask, image.greenMask, image.blueMask})
            if (mask == 0 || mask > 0xff) fail("decomposed masks");
    if (image.pixels.size() != size_t{width} * height) fail("pixel count");

    // Offsets are 64-bit so that large header values cannot wrap. With a header of 100 bytes, 2
    // colours and 8 bytes per line, pixel (3, 1) is at 100 + 24 + 8 + 3 = 135.
    const uint64_t pixelsAt = uint64_t{headerSize} + uint64_t{ncolors} * 12;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint64_t at = pixelsAt + uint64_t{y} * bytesPerLine + x;
            if (at >= size) fail("accepted truncated pixel data");
            if (image.pixels[size_t{y} * width + x] != data[at]) fail("pixel value");
        }
    return 0;
}
