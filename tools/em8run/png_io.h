// PNG files in and out.  Output goes to a temporary file in the same
// directory that is renamed into place only when complete, so a failed
// write leaves no half-written image under the final name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace em8run {

// A file written completely under a temporary name beside its final one;
// commit() renames it into place, and the destructor removes it if it was
// never committed.
class PendingFile {
public:
    PendingFile(std::string temp, std::string path) : temp_(std::move(temp)), path_(std::move(path)) {}
    PendingFile(PendingFile &&other) noexcept;
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile();
    void commit();  // throws RunError

private:
    std::string temp_, path_;
};

// Target words (bits 0-7 red, 8-15 green, 16-23 blue) as an RGB PNG.
// Throws RunError.
PendingFile writeTargetPng(const std::string &path, int width, int height,
                           std::span<const uint32_t> words);

// Bytes (one a pixel, rows `stride` bytes apart) as an 8-bit grayscale PNG.
PendingFile writeGrayPng(const std::string &path, int width, int height, int stride,
                         std::span<const uint8_t> bytes);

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
