// -shot: the 24-bit target of every screen written as PNG files.
#pragma once

#include <string>

namespace xem8 {

// Screen 0 to path, screen n > 0 to path with "-n" before its extension.
// Returns false, with a message on stderr, when a file cannot be written;
// a file is either written completely or not at all.
bool writeScreenShots(const std::string &path);
std::string shotPathFor(const std::string &path, int screen);

}  // namespace xem8
