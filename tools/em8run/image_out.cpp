/*
 * Chooses an image format from a file name's extension and packs pixel data into 8-bit samples for
 * it. Both write functions check the dimensions against the data, fill a sample buffer without row
 * padding and end in writeSamples, which leaves PNG to writePng and writes the other formats as a
 * header followed by the samples. The result is a PendingFile, so the image has no final name
 * until the caller commits it.
 */
#include "image_out.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "png_io.h"
#include "scene_error.h"

namespace em8run {
namespace {

std::string lowerExtension(const std::string &path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A name with no dot after its last slash gives an empty extension, which imageFormatFor
    // refuses.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// A Netpbm binary header: P6 (RGB) or P5 (gray), or a PAM header.
std::string netpbmHeader(ImageFormat format, int width, int height, int channels) {
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    if (format == ImageFormat::Netpbm) return (channels == 3 ? "P6\n" : "P5\n") + size + "\n255\n";
    return "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
           "\nDEPTH " + std::to_string(channels) + "\nMAXVAL 255\nTUPLTYPE " +
           (channels == 3 ? "RGB" : "GRAYSCALE") + "\nENDHDR\n";
}

PendingFile writeSamples(const std::string &path, ImageFormat format, int width, int height,
                         int channels, const std::vector<uint8_t> &samples) {
    if (format == ImageFormat::Png) return writePng(path, width, height, channels, samples);
    const std::string header = netpbmHeader(format, width, height, channels);
    return writePending(path, [&](FILE *f, char *error) {
        if (fwrite(header.data(), 1, header.size(), f) == header.size() &&
            fwrite(samples.data(), 1, samples.size(), f) == samples.size())
            return true;
        snprintf(error, 256, "%s", strerror(errno));
        return false;
    });
}

}  // namespace

ImageFormat imageFormatFor(const std::string &path, ImageKind kind, const char *option) {
    const std::string ext = lowerExtension(path);
    // Target images have three channels (P6) and frame buffers one (P5), so ".pgm" is refused for
    // a target and ".ppm" for a frame buffer.
    const char *netpbm = kind == ImageKind::Target ? ".ppm" : ".pgm";
    if (ext == ".png") return ImageFormat::Png;
    if (ext == netpbm) return ImageFormat::Netpbm;
    if (ext == ".pam") return ImageFormat::Pam;
    throw RunError(std::string(option) + " " + path + ": the file name says no known image type " +
                   "(.png, " + netpbm + " or .pam)");
}

PendingFile writeTargetImage(const std::string &path, ImageFormat format, int width, int height,
                             std::span<const uint32_t> words) {
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    if (width <= 0 || height <= 0 || words.size() < w * h)
        throw RunError("cannot write " + path + ": no image");
    std::vector<uint8_t> samples(w * h * 3);
    for (size_t i = 0; i < w * h; ++i) {
        samples[i * 3 + 0] = static_cast<uint8_t>(words[i]);
        samples[i * 3 + 1] = static_cast<uint8_t>(words[i] >> 8);
        samples[i * 3 + 2] = static_cast<uint8_t>(words[i] >> 16);
    }
    return writeSamples(path, format, width, height, 3, samples);
}

PendingFile writeGrayImage(const std::string &path, ImageFormat format, int width, int height,
                           int stride, std::span<const uint8_t> bytes) {
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    const size_t s = static_cast<size_t>(stride);
    // The last row needs only its pixels, not a full stride: width 5, height 3 and stride 8 need 8
    // * 2 + 5 = 21 bytes. Testing height first keeps h - 1 from wrapping.
    if (width <= 0 || height <= 0 || stride < width || bytes.size() < s * (h - 1) + w)
        throw RunError("cannot write " + path + ": no image");
    std::vector<uint8_t> samples(w * h);
    for (size_t y = 0; y < h; ++y) memcpy(samples.data() + y * w, bytes.data() + y * s, w);
    return writeSamples(path, format, width, height, 1, samples);
}

}  // namespace em8run
