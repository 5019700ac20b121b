// The images em8run writes, in the format their file name asks for:
// PNG (.png), Netpbm (.ppm for the target, .pgm for the frame buffer) or
// PAM (.pam).  Any other name is refused before the scene runs, so that
// no file is written in a format its name does not say.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pending_file.h"

namespace em8run {

enum class ImageFormat { Png, Netpbm, Pam };

// What an image shows: the 24-bit target (RGB) or the 8-bit frame buffer
// (pixel values as gray levels).
enum class ImageKind { Target, FrameBuffer };

// The format for a file name, by its extension (any case).  Throws RunError
// naming the option and the extensions it takes.
ImageFormat imageFormatFor(const std::string &path, ImageKind kind, const char *option);

// Target words (bits 0-7 red, 8-15 green, 16-23 blue).  Throws RunError.
PendingFile writeTargetImage(const std::string &path, ImageFormat format, int width, int height,
                             std::span<const uint32_t> words);

// Bytes (one a pixel, rows `stride` bytes apart) as gray levels.
PendingFile writeGrayImage(const std::string &path, ImageFormat format, int width, int height,
                           int stride, std::span<const uint8_t> bytes);

}  // namespace em8run
