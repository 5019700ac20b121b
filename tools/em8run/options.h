// em8run's command line.
#pragma once

#include <optional>
#include <string>

#include "image_out.h"

namespace em8run {

struct Options {
    bool usage = false;  // no argument at all: print the usage, run nothing
    std::optional<std::string> scene;  // a scene file, "-" for standard input
    bool demo = false;
    std::optional<std::string> xwd;
    std::optional<std::string> output;       // -o: the target, RGB
    std::optional<std::string> frameBuffer;  // --fb: the 8-bit frame buffer, gray levels
    ImageFormat outputFormat = ImageFormat::Png;       // by -o's file name
    ImageFormat frameBufferFormat = ImageFormat::Png;  // by --fb's file name
    int screen = 0;
    bool stats = false;
    bool progress = true;
    bool help = false;
    bool version = false;
};

// Throws RunError for a bad command line: an unknown option (naming the
// nearest known one), a missing value, an output file name of no known
// image type.
Options parseOptions(int argc, char **argv);

const char *usageText();

}  // namespace em8run
