// Xem8: an X server with 8-bit PseudoColor screens shown on 24-bit targets
// through the em8 module.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "damage_hooks.h"
#include "dispatch/damage.h"
#include "dispatch/screens.h"
#include "dispatch/xserver.h"
#include "desktop_window.h"
#include "options.h"
#include "screen_shots.h"
#include "server.h"
#include "tools/host_wiring.h"

namespace {

bool addScreens(const xem8::Options &options) {
    for (const auto &config : options.screens) {
        ScreenPtr pScreen = em8::server::AddScreen(config);
        if (!pScreen) {
            std::fprintf(stderr, "Xem8: cannot make a %dx%d screen\n", config.width, config.height);
            return false;
        }
        if (!em8::wireModule(pScreen)) {
            std::fprintf(stderr, "Xem8: the module refused screen %d\n", pScreen->myNum);
            return false;
        }
        xem8::recordHookDamage(pScreen);
    }
    em8::dispatch::prepareScreens();
    return true;
}

// -fp: its font directories in order; an element that is not one is
// reported and left out.  The built-in font comes last unless named, so
// that "fixed" and "cursor" open whatever the path holds, as on a real
// server.
void applyFontPath(const std::string &fontPath) {
    if (fontPath.empty()) return;
    std::vector<std::string> usable;
    for (std::size_t start = 0; start <= fontPath.size();) {
        std::size_t end = std::min(fontPath.find(',', start), fontPath.size());
        std::vector<std::string> one{fontPath.substr(start, end - start)};
        if (em8::server::SetFontPath(one) == em8::server::FontStatus::Success)
            usable.push_back(one.front());
        else if (!one.front().empty())
            std::fprintf(stderr, "Xem8: -fp: '%s' is not a font directory; left out\n", one.front().c_str());
        start = end + 1;
    }
    if (std::find(usable.begin(), usable.end(), "built-ins") == usable.end()) usable.emplace_back("built-ins");
    em8::server::SetFontPath(usable);
}

// -output window, or by default when the desktop has a display.
bool wantsWindow(const xem8::Options &options) {
    using Output = xem8::Options::Output;
    if (options.output != Output::Default) return options.output == Output::Window;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Without a display number, -displayfd takes the first free one.
bool startListening(xem8::Options &options, bool displayGiven, em8::os::Authority authority, std::string &error) {
    auto &server = em8::dispatch::xserver();
    if (displayGiven || options.displayFd < 0) return server.start(options.listen, std::move(authority), error);
    for (int d = 0; d < 256; ++d) {
        options.listen.display = d;
        error.clear();
        if (server.start(options.listen, authority, error)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    xem8::Options options;
    std::string error;
    if (!xem8::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "Xem8: %s\n%s", error.c_str(), xem8::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(xem8::usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("Xem8 %s\n", XEM8_VERSION);
        return 0;
    }
    bool displayGiven = false;
    for (int i = 1; i < argc; ++i) displayGiven |= argv[i][0] == ':';

    em8::os::Authority authority;
    if (!options.authFile.empty() && !authority.load(options.authFile, error)) {
        std::fprintf(stderr, "Xem8: %s\n", error.c_str());
        return 1;
    }
    em8::dispatch::setDamageBatching(!options.sync);
    if (!addScreens(options)) return 1;
    applyFontPath(options.fontPath);
    // Windows on the desktop before the sockets open: a DISPLAY that names
    // this very server then fails instead of waiting on itself.
    std::unique_ptr<xem8::Desktop> desktop;
    if (wantsWindow(options)) {
        desktop = xem8::Desktop::open({options.scale, options.fullscreen}, error);
        if (!desktop && options.output == xem8::Options::Output::Window) {
            std::fprintf(stderr, "Xem8: %s\n", error.c_str());
            return 1;
        }
    }
    if (!startListening(options, displayGiven, std::move(authority), error)) {
        std::fprintf(stderr, "Xem8: %s\n", error.c_str());
        return 1;
    }
    if (options.displayFd >= 0) {
        const std::string line = std::to_string(options.listen.display) + "\n";
        if (::write(options.displayFd, line.data(), line.size()) < 0) std::perror("Xem8: -displayfd");
        ::close(options.displayFd);
    }
    auto &server = em8::dispatch::xserver();
    server.setResetWhenIdle(!options.noReset);
    // The target is brought up to date before anything shows it.
    auto nextHeadlessFlush = std::chrono::steady_clock::now();
    server.setHooks({
        .onShot = [&] {
            em8::dispatch::flushDamage();
            if (!options.shotPath.empty()) xem8::writeScreenShots(options.shotPath);
        },
        // A new server generation: the screens as at start.
        .onReset = [&] {
            em8::dispatch::discardDamage();
            em8::server::ResetServer();
            if (!addScreens(options)) server.stop();
            if (desktop) desktop->rebind();
        },
        .onFrame = desktop ? std::function<bool()>([&] {
            em8::dispatch::flushDamage();
            return desktop->frame();
        })
                           : nullptr,
        // Headless, a turn of the loop ends with the target up to date, at
        // most once a frame interval: nothing looks at the target between
        // shots, and a busy client's drawing is batched as for the desktop.
        .onCycleEnd = desktop ? nullptr : std::function<void()>([&] {
            const auto now = std::chrono::steady_clock::now();
            if (now < nextHeadlessFlush) return;
            em8::dispatch::flushDamage();
            nextHeadlessFlush = now + std::chrono::milliseconds(16);
        }),
    });
    // Told at exit, for soak runs and the like.
    unsigned long long served = 0;
    server.onRequestDone([&served] { ++served; });
    int status = server.run();
    std::fprintf(stderr, "Xem8: %llu requests served\n", served);
    em8::dispatch::flushDamage();
    if (!options.shotPath.empty() && !xem8::writeScreenShots(options.shotPath)) status = 1;
    desktop.reset();
    // Everything the screens hold goes back before the program ends.
    em8::server::ResetServer();
    return status;
}
