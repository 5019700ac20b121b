/*
 * Loads the dump whole, converts its big-endian header fields, refuses what is not 8-bit or does
 * not fit the file, then fills the colour table and the pixels. Every check comes before image is
 * touched, so a refused dump leaves it as it was.
 */
#include "xwd_file.h"

#include <X11/X.h>
#include <X11/XWDFile.h>
#include <arpa/inet.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace em8::acceptance {

bool readXwd(const std::string &path, XwdImage &image, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that did not open has failed without reaching its end; an empty one goes on to the
    // size check.
    if (!in.eof() && in.fail()) {
        error = path + ": cannot read";
        return false;
    }
    XWDFileHeader h;
    if (bytes.size() < sizeof h) {
        error = path + ": shorter than an XWD header";
        return false;
    }
    std::memcpy(&h, bytes.data(), sizeof h);
    auto field = [](CARD32 v) { return static_cast<size_t>(ntohl(v)); };
    if (field(h.file_version) != XWD_FILE_VERSION || field(h.pixmap_format) != ZPixmap ||
        field(h.pixmap_depth) != 8 || field(h.bits_per_pixel) != 8) {
        error = path + ": not an 8-bit ZPixmap dump";
        return false;
    }
    const size_t w = field(h.pixmap_width), hgt = field(h.pixmap_height), stride = field(h.bytes_per_line);
    const size_t start = field(h.header_size) + field(h.ncolors) * sz_XWDColor;
    // The order counts: w >= 1 and stride >= w keep the divisor above zero, and start within the
    // file keeps the subtraction from wrapping.
    if (w == 0 || hgt == 0 || w > 32767 || hgt > 32767 || stride < w || start > bytes.size() ||
        (bytes.size() - start) / stride < hgt) {
        error = path + ": image sizes do not fit the file";
        return false;
    }
    for (size_t i = 0; i < field(h.ncolors); ++i) {
        XWDColor c;
        std::memcpy(&c, &bytes[field(h.header_size) + i * sz_XWDColor], sizeof c);
        const size_t pixel = field(c.pixel);
        if (pixel < image.colours.size()) image.colours[pixel] = {ntohs(c.red), ntohs(c.green), ntohs(c.blue)};
    }
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(hgt);
    image.pixels.resize(w * hgt);
    // Drops the row padding: with w 5 and stride 8, row 2 goes from start + 16 to pixel 10.
    for (size_t y = 0; y < hgt; ++y)
        std::memcpy(&image.pixels[y * w], &bytes[start + y * stride], w);
    return true;
}

}  // namespace em8::acceptance
