// Xem8's command line, in the style of the X servers people know.
#pragma once

#include <string>
#include <vector>

#include "os/listener.h"
#include "server.h"

namespace xem8 {

struct Options {
    em8::os::ListenOptions listen;
    std::vector<em8::server::ScreenConfig> screens;  // index = screen number
    std::string authFile;
    std::string shotPath;   // -shot: PNG of screen 0 (and screen n as PATH-n.png)
    std::string fontPath;   // -fp: comma-separated directories
    bool noReset = false;
    bool sync = false;      // -sync: no damage batching
    // Where the screens are shown: a window on the desktop, nowhere (PNG
    // files through -shot only), or a PNG written like -shot.
    enum class Output { Default, Headless, Window, Png } output = Output::Default;
    int scale = 1;
    bool fullscreen = false;
    int displayFd = -1;     // -displayfd: where to write the display number
    bool help = false;
    bool version = false;
};

// Parses argv; on a bad argument returns false with a message.
bool parseOptions(int argc, char **argv, Options &options, std::string &error);
const char *usage();

}  // namespace xem8
