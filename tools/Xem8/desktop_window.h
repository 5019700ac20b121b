// The 24-bit target of each screen shown in a window on the user's desktop
// (SDL2: one dependency that shows a pixel buffer on X11, Wayland and the
// console alike).  Only what changed since the last frame is copied; frames
// are paced by the server's loop, never drawn once per request.  The
// windows' keyboard and pointer drive the screens' clients, and the
// pointer shows the screen's cursor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop_cursor.h"
#include "desktop_input.h"
#include "host/services.h"

struct SDL_Window;

namespace xem8 {

struct DesktopConfig {
    int scale = 1;  // nearest-neighbour magnification
    bool fullscreen = false;
};

class Desktop {
public:
    // Opens one window per screen; null with a message when there is no
    // display to show them on.
    static std::unique_ptr<Desktop> open(const DesktopConfig &config, std::string &error);
    Desktop(const Desktop &) = delete;
    Desktop &operator=(const Desktop &) = delete;
    ~Desktop();

    // One frame: handles the desktop's events and shows what changed.
    // False when the user closed a window (the server then stops).
    bool frame();
    // After a server reset the screens are new records.
    void rebind();

private:
    struct ScreenWindow {
        ScreenPtr pScreen;
        SDL_Window *window;
        bool wholeFrame = true;  // after an expose or a resize of the window
    };
    explicit Desktop(const DesktopConfig &config) : config_(config), input_(config.scale), cursor_(config.scale) {}
    // The screen whose window has the id; -1 when none has.
    int screenOfWindow(uint32_t windowId) const;
    void show(ScreenWindow &w);

    DesktopConfig config_;
    std::vector<ScreenWindow> windows_;
    DesktopInput input_;
    DesktopCursor cursor_;
};

}  // namespace xem8
