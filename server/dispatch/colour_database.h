// The system's colour database (rgb.txt: "red green blue  name" lines,
// 8-bit components), looked up as X servers do: case does not matter and
// spaces are ignored.
#pragma once

#include <optional>
#include <string_view>

#include "server.h"

namespace em8::dispatch {

// Debian's file, from x11-common.
constexpr const char *kColourDatabase = "/usr/share/X11/rgb.txt";

// The exact colour of a name (components scaled to 16 bits); none when the
// database lacks it or cannot be read.
std::optional<server::Rgb> lookupColourName(std::string_view name);

}  // namespace em8::dispatch
