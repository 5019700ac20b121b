/*
 * Parses the command line into an Options record, with helpers for whole-string integers and
 * screen geometries. parseOptions() walks the arguments once from left to right, and an option
 * that takes a value consumes the next argument through a shared lambda. The first bad argument
 * ends the walk with a message in error, and the options may then be partly filled in. Nothing is
 * acted on here: the help and version flags, for example, are only set for the caller to look at.
 */
#include "options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace xem8 {
namespace {

// The number must fill the whole string: from_chars stops at the first character it cannot use,
// and the pointer check then refuses "12a". Empty text, a leading plus sign and values too large
// for an int fail as well. On failure out may still have been written, as with "12a", so don't use
// it then.
bool parseInt(std::string_view s, int &out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// WxH or WxHxD (the depth must be 8: every screen here is 8 bits deep).
bool parseGeometry(std::string_view s, em8::server::ScreenConfig &config, std::string &error) {
    // For "1024x768x8", x1 is 4 and x2 is 8, so the height is the 8 - 4 - 1 = 3 characters "768".
    // Without a second x the height runs to the end and the depth stays 8. A trailing x, as in
    // "800x600x", leaves an empty depth and is refused. Malformed text returns false with error
    // untouched, while a wrong depth or size sets its own message.
    const auto x1 = s.find('x');
    if (x1 == std::string_view::npos) return false;
    const auto x2 = s.find('x', x1 + 1);
    int w, h, depth = 8;
    if (!parseInt(s.substr(0, x1), w)) return false;
    if (!parseInt(s.substr(x1 + 1, x2 == std::string_view::npos ? std::string_view::npos : x2 - x1 - 1), h))
        return false;
    if (x2 != std::string_view::npos && !parseInt(s.substr(x2 + 1), depth)) return false;
    if (depth != 8) {
        error = "screens are 8 bits deep: depth " + std::to_string(depth) + " is not offered";
        return false;
    }
    // The upper limit is the largest signed 16-bit value, the type that holds box coordinates in
    // the X server.
    if (w < 1 || h < 1 || w > 32767 || h > 32767) {
        error = "screen size out of range (1 to 32767): " + std::string(s);
        return false;
    }
    // Written only once every check has passed; the other fields of config keep their values.
    config.width = w;
    config.height = h;
    return true;
}

}  // namespace

const char *usage() {
    return "usage: Xem8 [:display] [option ...]\n"
           "  -screen N WxH[x8]   screen N of width W and height H (default: screen 0 1024x768)\n"
           "  -listen tcp         also listen on TCP port 6000+display (loopback only)\n"
           "  -listen tcp-any     also listen on TCP port 6000+display on every address\n"
           "  -nolisten tcp|unix  do not listen on TCP / on the UNIX sockets\n"
           "  -auth FILE          accept clients with an MIT-MAGIC-COOKIE-1 of FILE\n"
           "                      (without it: local connections only)\n"
           "  -shot FILE.png      write the 24-bit target of screen 0 to FILE.png on SIGUSR1\n"
           "                      and at exit; screen N > 0 goes to FILE-N.png\n"
           "  -output none|window|png FILE\n"
           "                      show the screens in windows on the desktop (the default\n"
           "                      when there is one), nowhere, or write PNGs as -shot does\n"
           "  -scale N            magnify the windows N times (nearest neighbour)\n"
           "  -fullscreen         show screen windows full-screen\n"
           "  -fp DIR[,DIR...]    font path\n"
           "  -displayfd FD       write the display number to FD once listening\n"
           "  -noreset            do not reset when the last client leaves\n"
           "  -sync               translate every drawing onto the target as it is made\n"
           "                      (default: what changed, once, before the target is shown)\n"
           "  -help, -version\n";
}

bool parseOptions(int argc, char **argv, Options &o, std::string &error) {
    bool displaySet = false;
    // Takes i by reference and moves it onto the value, so the main loop does not read the value
    // as an option. The value is taken as it stands, even if it starts with a dash. A null return
    // means error is already set and the caller just has to return false.
    auto need = [&](int &i, const char *what) -> const char * {
        if (i + 1 >= argc) {
            error = std::string(argv[i]) + " needs " + what;
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // A second display argument, or a lone colon, does not match here and ends up as an
        // unknown option.
        if (a.size() > 1 && a[0] == ':' && !displaySet) {
            // TCP listening uses port 6000 + display, and 6000 + 59535 = 65535 is the highest port
            // there is. Since the whole text must be a number, ":0.0" is refused.
            if (!parseInt(a.substr(1), o.listen.display) || o.listen.display < 0 || o.listen.display > 59535) {
                error = "bad display number: " + std::string(a);
                return false;
            }
            displaySet = true;
        } else if (a == "-screen") {
            const char *n = need(i, "a screen number and a geometry");
            if (!n) return false;
            const char *g = need(i, "a geometry WxH");
            if (!g) return false;
            int num;
            if (!parseInt(n, num) || num < 0 || num >= MAXSCREENS) {
                error = std::string("bad screen number: ") + n;
                return false;
            }
            // The next free number appends and a lower one replaces what was given before. So
            // "-screen 1" as the first one is refused, while 0, 1, 0 leaves two screens with the
            // last geometry for screen 0.
            if (num > static_cast<int>(o.screens.size())) {
                error = "screens must be numbered from 0 without gaps: " + std::string(n);
                return false;
            }
            em8::server::ScreenConfig config;
            if (!parseGeometry(g, config, error)) {
                // The general message fills in only when parseGeometry() gave no reason of its
                // own. This relies on error being empty when parseOptions() is called.
                if (error.empty()) error = std::string("bad screen geometry: ") + g;
                return false;
            }
            if (num == static_cast<int>(o.screens.size())) o.screens.push_back(config);
            else o.screens[static_cast<size_t>(num)] = config;
        } else if (a == "-listen" || a == "-nolisten") {
            const char *what = need(i, "tcp or unix");
            if (!what) return false;
            const std::string_view w = what;
            const bool on = a == "-listen";
            if (w == "tcp" || w == "inet") o.listen.tcp = on;
            else if (w == "tcp-any" && on) o.listen.tcp = o.listen.tcpAnyAddress = true;
            else if (w == "unix" || w == "local") o.listen.unixSocket = on;
            else {
                error = std::string(a) + ": unknown transport " + what;
                return false;
            }
        } else if (a == "-auth") {
            const char *f = need(i, "a file");
            if (!f) return false;
            o.authFile = f;
        } else if (a == "-shot") {
            const char *f = need(i, "a PNG file name");
            if (!f) return false;
            o.shotPath = f;
        } else if (a == "-fp") {
            const char *f = need(i, "a font path");
            if (!f) return false;
            o.fontPath = f;
        } else if (a == "-displayfd") {
            const char *f = need(i, "a file descriptor");
            if (!f) return false;
            // Negative numbers are refused, as main() takes a negative displayFd to mean that the
            // option was not given.
            if (!parseInt(f, o.displayFd) || o.displayFd < 0) {
                error = std::string("bad file descriptor: ") + f;
                return false;
            }
        } else if (a == "-output") {
            const char *what = need(i, "none, window or png FILE");
            if (!what) return false;
            const std::string_view w = what;
            if (w == "none") o.output = Options::Output::Headless;
            else if (w == "window") o.output = Options::Output::Window;
            else if (w == "png") {
                // This form takes a second value. It shares shotPath with -shot, so whichever of
                // the two comes later names the file.
                const char *f = need(i, "a PNG file name");
                if (!f) return false;
                o.output = Options::Output::Png;
                o.shotPath = f;
            } else {
                error = std::string("-output: unknown output ") + what + " (none, window or png FILE)";
                return false;
            }
        } else if (a == "-scale") {
            const char *n = need(i, "a factor");
            if (!n) return false;
            // The lower limit matters beyond the window size: the pointer and cursor code divide
            // by this factor, so it must not be 0.
            if (!parseInt(n, o.scale) || o.scale < 1 || o.scale > 8) {
                error = std::string("-scale: a factor from 1 to 8, not ") + n;
                return false;
            }
        } else if (a == "-fullscreen") {
            o.fullscreen = true;
        } else if (a == "-noreset") {
            o.noReset = true;
        } else if (a == "-sync") {
            o.sync = true;
        } else if (a == "-help" || a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument further along is still reported as an
            // error instead of the help being shown.
            o.help = true;
        } else if (a == "-version" || a == "--version") {
            o.version = true;
        } else {
            error = "unknown option: " + std::string(a);
            return false;
        }
    }
    // Done after the loop, so the default screen appears only when no -screen was given, and the
    // list is never empty on success.
    if (o.screens.empty()) o.screens.push_back({1024, 768, 0});
    return true;
}

}  // namespace xem8
