/*
 * Writes and reads PNG images through libpng. Writing builds a table of row pointers and runs
 * encode inside writePending, so a failed image leaves no file. Reading accepts only 8-bit
 * grayscale within a pixel limit, checks the signature and then runs decode. In both directions
 * pngErrorHandler copies libpng's message into a 256-byte buffer and jumps back to the setjmp in
 * encode or decode, which return false; their callers own the buffers and turn the result into a
 * RunError.
 */
#include "png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "scene_error.h"

namespace em8run {
namespace {

struct FileCloser {
    void operator()(FILE *f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// libpng reports errors through longjmp; nothing with a destructor may live
// between setjmp and the libpng calls, so rows are prepared before.
void pngErrorHandler(png_structp png, png_const_charp message) {
    // The error pointer is the buffer given when the png struct was created, so it must hold at
    // least 256 bytes.
    auto *buffer = static_cast<char *>(png_get_error_ptr(png));
    snprintf(buffer, 256, "%s", message);
    // libpng requires that an error handler not return, so this jump must stay.
    png_longjmp(png, 1);
}

// Without this handler libpng would print its warnings to stderr.
void pngWarningHandler(png_structp, png_const_charp) {}

// Writes rows to an open file; false with `error` filled on failure.
bool encode(FILE *f, int width, int height, int colorType, png_bytep *rows, char *error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, pngErrorHandler,
                                              pngWarningHandler);
    if (!png) {
        snprintf(error, 256, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        snprintf(error, 256, "out of memory");
        return false;
    }
    // An error in the calls below lands here with the message already stored. Only the libpng
    // structs are freed; the stream belongs to writePending.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

PendingFile writePng(const std::string &path, int width, int height, int channels,
                     std::span<const uint8_t> samples) {
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // libpng takes non-const rows but only reads them when writing.
    auto *data = const_cast<uint8_t *>(samples.data());
    // The pointers refer to the caller's samples, which must hold height * rowBytes bytes. They
    // stay valid because writePending runs the encoder before it returns.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = data + y * rowBytes;
    const int colorType = channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
    return writePending(path, [&](FILE *f, char *error) {
        return encode(f, width, height, colorType, rows.data(), error);
    });
}

namespace {

// Frees the libpng structs on every way out of readGrayPng, including the throw when info could
// not be created and is still null.
struct ReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Decodes into `out`; false with `error` set on failure.  No object with a
// destructor is created after setjmp.
bool decode(FILE *f, ReadState &s, uint64_t maxPixels, GrayImage &out,
            std::vector<png_bytep> &rows, char *error) {
    // Nothing is freed here after a jump, since the structs, pixels and row table all belong to
    // readGrayPng.
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_init_io(s.png, f);
    png_read_info(s.png, s.info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (colorType != PNG_COLOR_TYPE_GRAY || depth != 8) {
        snprintf(error, 256, "not an 8-bit grayscale PNG");
        return false;
    }
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (width == 0 || height == 0 || uint64_t{width} * height > maxPixels) {
        snprintf(error, 256, "image size %ux%u out of range", unsigned(width), unsigned(height));
        return false;
    }
    // With this set, png_read_image makes all the passes of an interlaced file itself.
    if (png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE)
        png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    // Sizes are bounded by maxPixels, so these cannot overflow.
    out.pixels.assign(size_t{width} * height, 0);
    rows.resize(height);
    // Row pointers are taken only after pixels has its final size, as a later reallocation would
    // leave them dangling.
    for (size_t y = 0; y < height; ++y) rows[y] = out.pixels.data() + y * width;
    png_read_image(s.png, rows.data());
    png_read_end(s.png, nullptr);
    return true;
}

}  // namespace

GrayImage readGrayPng(const std::string &path, uint64_t maxPixels) {
    File f(fopen(path.c_str(), "rb"));
    if (!f) throw RunError("cannot open image " + path + ": " + strerror(errno));
    unsigned char signature[8] = {};
    if (fread(signature, 1, 8, f.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        throw RunError("image " + path + " is not a PNG file");
    char error[256] = "read failed";
    ReadState s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, pngErrorHandler,
                                   pngWarningHandler);
    if (!s.png) throw RunError("out of memory reading " + path);
    s.info = png_create_info_struct(s.png);
    if (!s.info) throw RunError("out of memory reading " + path);
    // The signature check has already consumed eight bytes of the stream, and libpng must be told
    // not to expect them again.
    png_set_sig_bytes(s.png, 8);
    GrayImage image;
    std::vector<png_bytep> rows;
    if (!decode(f.get(), s, maxPixels, image, rows, error))
        throw RunError("bad image " + path + ": " + error);
    return image;
}

}  // namespace em8run
