// em8run's command line.
#pragma once

#include <optional>
#include <string>

namespace em8run {

struct Options {
    std::optional<std::string> scene;  // a scene file, "-" for standard input
    bool demo = false;
    std::optional<std::string> xwd;
    std::optional<std::string> output;  // -o: the target as RGB PNG
    std::optional<std::string> frameBuffer;  // --fb: 8-bit grayscale PNG
    int screen = 0;
    bool stats = false;
    bool progress = true;
    bool help = false;
    bool version = false;
};

// Throws RunError for a bad command line.
Options parseOptions(int argc, char **argv);

const char *usageText();

}  // namespace em8run
