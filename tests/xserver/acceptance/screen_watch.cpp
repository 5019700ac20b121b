// screen_watch: waits on a screen's pixels as a client reads them (GetImage
// of the root, repeated).
//
//   screen_watch -display :N -stable MS [-timeout S]
//       returns once the screen has not changed for MS milliseconds
//   screen_watch -display :N -frames K [-timeout S] -- CLIENT ARGS...
//       starts CLIENT (its output to standard error), counts changes of the
//       screen from before it started (an animation's frames, each let
//       settle before the next is looked for) and stops it with SIGSTOP
//       after the K-th, so that a moving client is caught on a known frame;
//       prints its pid and leaves it stopped
//
// Exit status 0 when done, 1 on timeout, 2 on a usage error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(40);
constexpr auto kSettle = std::chrono::milliseconds(250);

std::vector<char> rootPixels(Display *dpy) {
    const int s = DefaultScreen(dpy);
    XImage *image = XGetImage(dpy, RootWindow(dpy, s), 0, 0, static_cast<unsigned>(DisplayWidth(dpy, s)),
                              static_cast<unsigned>(DisplayHeight(dpy, s)), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<char> out(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return out;
}

pid_t startClient(char **argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(2, 1);  // our standard output carries the pid alone
        ::execvp(argv[0], argv);
        std::perror(argv[0]);
        ::_exit(127);
    }
    return pid;
}

}  // namespace

int main(int argc, char **argv) {
    std::string display;
    long stableMs = -1, frames = -1, timeout = 20;
    char **client = nullptr;
    bool usage = false;
    for (int i = 1; i < argc && !client && !usage; i += 2) {
        const std::string k = argv[i];
        if (k == "--") {
            client = argv + i + 1;
            break;
        }
        if (i + 1 >= argc) {
            usage = true;
            break;
        }
        const char *v = argv[i + 1];
        if (k == "-display") display = v;
        else if (k == "-stable") stableMs = std::stol(v);
        else if (k == "-frames") frames = std::stol(v);
        else if (k == "-timeout") timeout = std::stol(v);
        else usage = true;
    }
    if (usage || (stableMs < 0) == (frames < 0) || (frames >= 0) != (client && *client)) {
        std::fprintf(stderr, "usage: screen_watch [-display :N] (-stable MS | -frames K -- CLIENT ARGS...) [-timeout S]\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!dpy) {
        std::fprintf(stderr, "screen_watch: cannot open display %s\n", display.c_str());
        return 2;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(timeout);
    std::vector<char> last = rootPixels(dpy);
    const pid_t pid = client ? startClient(client) : 0;
    auto since = Clock::now();
    long seen = 0;
    int status = 1;
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
        std::vector<char> now = rootPixels(dpy);
        if (now != last) {
            last = std::move(now);
            since = Clock::now();
            if (frames >= 0 && ++seen == frames) {
                // Stopped right after the frame's first pixels: let it finish
                // drawing before the stop (its next move is a sleep away).
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ::kill(pid, SIGSTOP);
                std::printf("%d\n", static_cast<int>(pid));
                status = 0;
                break;
            }
            if (frames >= 0) {
                std::this_thread::sleep_for(kSettle);
                last = rootPixels(dpy);
            }
        } else if (stableMs >= 0 && Clock::now() - since >= std::chrono::milliseconds(stableMs)) {
            status = 0;
            break;
        }
    }
    if (status) {
        std::fprintf(stderr, "screen_watch: timed out after %ld s\n", timeout);
        if (pid > 0) ::kill(pid, SIGTERM);
    }
    XCloseDisplay(dpy);
    return status;
}
