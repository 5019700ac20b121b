// target_check: checks that the 24-bit target of a running Xem8 screen is
// the colormap translation of its 8-bit screen, pixel by pixel, each window
// through its own colormap.  It sees the server only as a client does: the
// 8-bit screen from GetImage of the root, the windows from the window tree,
// the colours from QueryColors; the target from the PNG the server writes
// on SIGUSR1 (started with -shot FILE.png).  The server is grabbed from
// before the shot until everything is read, so nothing changes in between.
//
//   target_check -display :N -pid PID -shot FILE.png [-screen N] [-diff DIFF.png]
//
// Exit status 0 when every pixel agrees, 1 when some differ (the count per
// window is printed; DIFF.png shows them in red), 2 on a usage or I/O error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "rgb_png.h"
#include "window_owners.h"

namespace {

using em8::acceptance::RgbImage;

struct Args {
    std::string display, shot, diff;
    pid_t pid = 0;
    int screen = 0;
};

bool parse(int argc, char **argv, Args &a) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "-display") a.display = v;
        else if (k == "-pid") a.pid = static_cast<pid_t>(std::stol(v));
        else if (k == "-shot") a.shot = v;
        else if (k == "-diff") a.diff = v;
        else if (k == "-screen") a.screen = std::stoi(v);
        else return false;
    }
    return argc % 2 == 1 && a.pid > 0 && !a.shot.empty();
}

// Where the server writes screen n's shot: FILE.png, FILE-n.png.
std::string shotFor(const std::string &path, int screen) {
    if (screen == 0) return path;
    auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(screen) + path.substr(dot);
}

// Signals the server and waits for the file it writes (it renames a
// complete file into place, so once there it is whole).
bool takeShot(pid_t pid, const std::string &file) {
    ::unlink(file.c_str());
    if (::kill(pid, SIGUSR1) != 0) return false;
    struct stat st;
    for (int i = 0; i < 200; ++i) {
        if (::stat(file.c_str(), &st) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

bool queryError = false;
int noteError(Display *, XErrorEvent *) {
    queryError = true;
    return 0;
}

// The colours of the pixel values that occur through one colormap: one
// request for all, one by one when the batch is refused (a value the
// colormap does not define leaves that value undefined).
std::map<unsigned long, XColor> coloursOf(Display *dpy, Colormap cmap, const std::set<unsigned long> &values) {
    std::vector<XColor> colours;
    for (unsigned long v : values) colours.push_back(XColor{.pixel = v, .red = 0, .green = 0, .blue = 0, .flags = 0, .pad = 0});
    std::map<unsigned long, XColor> out;
    queryError = false;
    XQueryColors(dpy, cmap, colours.data(), static_cast<int>(colours.size()));
    XSync(dpy, False);
    if (!queryError) {
        for (const XColor &c : colours) out[c.pixel] = c;
        return out;
    }
    for (XColor c : colours) {
        queryError = false;
        XQueryColor(dpy, cmap, &c);
        XSync(dpy, False);
        if (!queryError) out[c.pixel] = c;
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    Args args;
    if (!parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: target_check -display :N -pid PID -shot FILE.png [-screen N] [-diff DIFF.png]\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(args.display.empty() ? nullptr : args.display.c_str());
    if (!dpy || args.screen < 0 || args.screen >= ScreenCount(dpy)) {
        std::fprintf(stderr, "target_check: cannot open display %s (screen %d)\n", args.display.c_str(), args.screen);
        return 2;
    }
    XSetErrorHandler(noteError);
    const std::string file = shotFor(args.shot, args.screen);

    XGrabServer(dpy);
    XSync(dpy, False);
    const bool shot = takeShot(args.pid, file);
    const Window root = RootWindow(dpy, args.screen);
    const int width = DisplayWidth(dpy, args.screen), height = DisplayHeight(dpy, args.screen);
    XImage *screen = XGetImage(dpy, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    const em8::acceptance::ScreenOwners owners = em8::acceptance::ownersOf(dpy, args.screen);
    std::map<Colormap, std::set<unsigned long>> used;
    std::vector<unsigned long> values(static_cast<size_t>(width) * height);
    const bool gotImage = screen != nullptr;
    if (gotImage) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                values[i] = XGetPixel(screen, x, y);
                if (owners.colormap[i] != None) used[owners.colormap[i]].insert(values[i]);
            }
        XDestroyImage(screen);
    }
    std::map<Colormap, std::map<unsigned long, XColor>> colours;
    for (const auto &[cmap, set] : used) colours[cmap] = coloursOf(dpy, cmap, set);
    XUngrabServer(dpy);
    XCloseDisplay(dpy);

    if (!shot) {
        std::fprintf(stderr, "target_check: no shot appeared at %s (is the server started with -shot?)\n", file.c_str());
        return 2;
    }
    if (!gotImage) {
        std::fprintf(stderr, "target_check: GetImage of the root failed\n");
        return 2;
    }
    RgbImage target;
    std::string error;
    if (!em8::acceptance::readPng(file, target, error)) {
        std::fprintf(stderr, "target_check: %s\n", error.c_str());
        return 2;
    }
    if (target.width != width || target.height != height) {
        std::fprintf(stderr, "target_check: the target is %dx%d, the screen %dx%d\n", target.width, target.height, width, height);
        return 1;
    }

    // Every pixel whose colour is defined: the target holds the high byte
    // of each 16-bit component.
    RgbImage diff = target;
    std::map<Window, long> differing;
    long total = 0, undefined = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            uint8_t *d = diff.at(x, y);
            const auto cm = colours.find(owners.colormap[i]);
            const auto c = cm == colours.end() ? std::map<unsigned long, XColor>::const_iterator{} : cm->second.find(values[i]);
            if (cm == colours.end() || c == cm->second.end()) {
                ++undefined;
                continue;
            }
            const uint8_t want[3] = {static_cast<uint8_t>(c->second.red >> 8), static_cast<uint8_t>(c->second.green >> 8),
                                     static_cast<uint8_t>(c->second.blue >> 8)};
            if (std::memcmp(want, target.at(x, y), 3) == 0) {
                for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] / 3);  // dimmed: agrees
                continue;
            }
            d[0] = 255, d[1] = 0, d[2] = 0;
            ++differing[owners.window[i]];
            ++total;
        }
    std::printf("target_check: %dx%d screen %d, %zu windows, %zu colormaps: %ld of %ld pixels differ",
                width, height, args.screen, owners.windows.size(), colours.size(), total,
                static_cast<long>(width) * height - undefined);
    if (undefined) std::printf(" (%ld without a defined colour)", undefined);
    std::printf("\n");
    for (const auto &[w, n] : differing) std::printf("  window 0x%lx: %ld pixels differ\n", w, n);
    if (total && !args.diff.empty()) {
        if (em8::acceptance::writePng(args.diff, diff, error)) std::printf("  differences in red: %s\n", args.diff.c_str());
        else std::fprintf(stderr, "target_check: %s\n", error.c_str());
    }
    return total ? 1 : 0;
}
