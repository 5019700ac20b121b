/*
 * Turns an 8-bit window dump into an XwdImage or throws a RunError saying what is wrong with it.
 * readXwd loads the file into memory and passes it to parseXwd, which finds the byte order, checks
 * the header, makes sure the buffer holds all the data the header declares, and then copies out
 * colours and pixels. That order matters: the copies compute their positions from header fields
 * and do no bounds checks of their own. No state is kept between calls.
 */
#include "xwd_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "scene_error.h"

namespace em8run {
namespace {

// The enum below names the first 20 fields; the remaining five are loaded but not used.
constexpr uint32_t kHeaderFields = 25;
constexpr uint32_t kHeaderBytes = kHeaderFields * 4;
// Four bytes of pixel, three 16-bit components, one byte of flags and one of padding.
constexpr uint32_t kColorBytes = 12;
constexpr uint32_t kFileVersion = 7;
constexpr uint32_t kZPixmap = 2;
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 28;

// Field positions in the header.
enum Field : int {
    // The order is the file's order: field n starts at byte 4 * n, so PixmapWidth, the fifth, is
    // at byte 16.
    HeaderSize,
    FileVersion,
    PixmapFormat,
    PixmapDepth,
    PixmapWidth,
    PixmapHeight,
    XOffset,
    ByteOrder,
    BitmapUnit,
    BitmapBitOrder,
    BitmapPad,
    BitsPerPixel,
    BytesPerLine,
    VisualClass,
    RedMask,
    GreenMask,
    BlueMask,
    BitsPerRgb,
    ColormapEntries,
    NColors,
};

// Each byte is widened to unsigned before the shift, because a byte of 0x80 or more shifted by 24
// would not fit in a signed int. Bytes 00 00 00 07 read as 7 big-endian and 0x07000000
// little-endian.
uint32_t read32(const uint8_t *p, bool bigEndian) {
    return bigEndian ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                     : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
}

uint16_t read16(const uint8_t *p, bool bigEndian) {
    return static_cast<uint16_t>(bigEndian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
}

}  // namespace

XwdImage parseXwd(const std::vector<uint8_t> &bytes, const std::string &name,
                  const XwdLimits &limits) {
    auto fail = [&](const std::string &what) -> RunError {
        return RunError("bad XWD file " + name + ": " + what);
    };
    // This has to come first: the version and all 25 fields are read without further size checks.
    if (bytes.size() < kHeaderBytes) throw fail("truncated header");

    // The file version (7) tells the order the header was written in.
    bool bigEndian = true;
    if (read32(bytes.data() + 4 * FileVersion, true) != kFileVersion) {
        if (read32(bytes.data() + 4 * FileVersion, false) != kFileVersion)
            throw fail("not an XWD file of version 7");
        bigEndian = false;
    }
    // The size covers the fixed fields and the window name that follows them, so the colour
    // entries start at this offset and not at byte 100.
    uint32_t headerSize = read32(bytes.data(), bigEndian);
    if (headerSize < kHeaderBytes || headerSize > 65536)
        throw fail("header size " + std::to_string(headerSize) + " out of range");
    if (headerSize > bytes.size()) throw fail("truncated header");
    uint32_t h[kHeaderFields];
    for (uint32_t i = 0; i < kHeaderFields; ++i) h[i] = read32(bytes.data() + 4 * i, bigEndian);

    if (h[PixmapFormat] != kZPixmap)
        throw fail("pixmap format " + std::to_string(h[PixmapFormat]) + " (only ZPixmap, 2)");
    if (h[PixmapDepth] != 8)
        throw fail("depth " + std::to_string(h[PixmapDepth]) + " (only 8)");
    if (h[BitsPerPixel] != 8)
        throw fail("bits per pixel " + std::to_string(h[BitsPerPixel]) + " (only 8)");
    if (h[ByteOrder] > 1) throw fail("byte order " + std::to_string(h[ByteOrder]));
    if (h[VisualClass] > 5) throw fail("visual class " + std::to_string(h[VisualClass]));
    uint32_t width = h[PixmapWidth], height = h[PixmapHeight];
    // Refusing zero here also keeps height - 1 from wrapping in the size sum below.
    if (width == 0 || height == 0 || width > uint32_t(limits.maxWidth) ||
        height > uint32_t(limits.maxHeight) || uint64_t{width} * height > limits.maxPixels)
        throw fail("size " + std::to_string(width) + "x" + std::to_string(height) +
                   " out of range");
    if (h[XOffset] != 0) throw fail("x offset " + std::to_string(h[XOffset]) + " (only 0)");
    uint32_t bytesPerLine = h[BytesPerLine];
    if (bytesPerLine < width)
        throw fail("bytes per line " + std::to_string(bytesPerLine) + " less than the width");
    if (h[ColormapEntries] > 256)
        throw fail("colormap entries " + std::to_string(h[ColormapEntries]) + " (at most 256)");
    if (h[NColors] > 256)
        throw fail("colour count " + std::to_string(h[NColors]) + " (at most 256)");

    // All terms are bounded above, so 64-bit sums cannot overflow.
    uint64_t colorsAt = headerSize;
    uint64_t pixelsAt = colorsAt + uint64_t{h[NColors]} * kColorBytes;
    // The last row needs only its pixels, not its padding: width 5, 8 bytes per line and 3 rows
    // need 8 * 2 + 5 = 21 bytes, not 24.
    uint64_t pixelBytes = uint64_t{bytesPerLine} * (height - 1) + width;
    if (pixelsAt + pixelBytes > bytes.size()) throw fail("truncated pixel data");

    XwdImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.visualClass = static_cast<int>(h[VisualClass]);
    image.redMask = h[RedMask];
    image.greenMask = h[GreenMask];
    image.blueMask = h[BlueMask];
    image.colormapEntries = static_cast<int>(h[ColormapEntries]);
    // Classes 4 and 5 are TrueColor and DirectColor, the ones that split a pixel by masks. For the
    // others the masks are copied but not checked.
    if (image.visualClass >= 4) {
        for (uint32_t mask : {image.redMask, image.greenMask, image.blueMask})
            if (mask == 0 || mask > 0xff) throw fail("colour masks do not fit in 8 bits");
        if (image.colormapEntries == 0) throw fail("no colormap entries");
    }

    // Colour entries are written in the byte order of the header.
    image.colors.resize(h[NColors]);
    for (uint32_t i = 0; i < h[NColors]; ++i) {
        const uint8_t *p = bytes.data() + colorsAt + uint64_t{i} * kColorBytes;
        XwdColor &c = image.colors[i];
        c.pixel = read32(p, bigEndian);
        c.red = read16(p + 4, bigEndian);
        c.green = read16(p + 6, bigEndian);
        c.blue = read16(p + 8, bigEndian);
        c.flags = p[10];
        // Together with the mask check, this keeps the cell indexes that colormapFromXwd derives
        // from the pixel below 256.
        if (c.pixel > 0xff) throw fail("colour entry for pixel " + std::to_string(c.pixel));
    }

    // With one byte a pixel, byte_order does not change the pixel bytes.
    image.pixels.resize(size_t{width} * height);
    // Drops each line's padding, so row y of the result starts at y * width.
    for (uint32_t y = 0; y < height; ++y)
        memcpy(image.pixels.data() + size_t{y} * width,
               bytes.data() + pixelsAt + uint64_t{y} * bytesPerLine, width);
    return image;
}

XwdImage readXwd(const std::string &path, const XwdLimits &limits) {
    struct Closer {
        // unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches
        // fclose.
        void operator()(FILE *f) const { fclose(f); }
    };
    std::unique_ptr<FILE, Closer> f(fopen(path.c_str(), "rb"));
    if (!f) throw RunError("cannot open XWD file " + path + ": " + strerror(errno));
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        // Checked before the chunk is added, so the buffer never holds more than the limit.
        if (bytes.size() + n > kMaxFileBytes) throw RunError("XWD file " + path + " is too large");
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end of the file and on an error. Without this test a failed read
    // would be parsed as a shorter file.
    if (ferror(f.get())) throw RunError("cannot read XWD file " + path);
    return parseXwd(bytes, path, limits);
}

}  // namespace em8run
