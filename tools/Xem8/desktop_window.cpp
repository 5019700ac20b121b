/*
 * Shows each screen's target in an SDL window and feeds the windows' events back to the screens.
 * open() makes the windows in screen order, so the index in windows_ is the screen number, which
 * event routing and rebind() both rely on. frame() is then the one step to repeat: it drains the
 * event queue, updates the cursor, and copies the damaged boxes to the windows.
 */
#include "desktop_window.h"

#include <SDL.h>

#include "server.h"

namespace xem8 {

std::unique_ptr<Desktop> Desktop::open(const DesktopConfig &config, std::string &error) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the server's loop handles them
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // On X11 the window's own framebuffer (shared-memory images, only the
    // changed rectangles sent) rather than a texture uploaded whole.
    if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_StopTextInput();  // keys, not an input method's text
    // From here on the destructor cleans up: an early return below destroys the windows made so
    // far and shuts the video subsystem down. Before this point a failed start has nothing to
    // undo.
    std::unique_ptr<Desktop> desktop(new Desktop(config));
    for (int n = 0; n < em8::server::ScreenCount(); ++n) {
        ScreenPtr pScreen = em8::server::GetScreen(n);
        const std::string title = "Xem8 screen " + std::to_string(n);
        Uint32 flags = config.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
        SDL_Window *w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                         pScreen->width * config.scale, pScreen->height * config.scale, flags);
        if (!w) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return nullptr;
        }
        // Stored before the surface is asked for, so that a failure there still gets this window
        // destroyed.
        desktop->windows_.push_back({pScreen, w, true});
        // Made now, so the window the desktop sees is final before clients
        // can connect (a framebuffer may recreate it).
        if (!SDL_GetWindowSurface(w)) {
            error = std::string("cannot show a window: ") + SDL_GetError();
            return nullptr;
        }
    }
    return desktop;
}

Desktop::~Desktop() {
    for (auto &w : windows_) SDL_DestroyWindow(w.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The windows outlive the reset and only their ScreenPtr is replaced. The new target has not been
// shown yet, hence the whole frame.
void Desktop::rebind() {
    for (size_t n = 0; n < windows_.size(); ++n) {
        windows_[n].pScreen = em8::server::GetScreen(static_cast<int>(n));
        windows_[n].wholeFrame = true;
    }
    input_.forget();
}

// SDL numbers windows from 1, so the 0 that windowOfEvent() gives for other events matches none
// and yields -1.
int Desktop::screenOfWindow(uint32_t windowId) const {
    for (size_t n = 0; n < windows_.size(); ++n)
        if (SDL_GetWindowID(windows_[n].window) == windowId) return static_cast<int>(n);
    return -1;
}

void Desktop::show(ScreenWindow &w) {
    if (!w.pScreen) return;
    std::vector<BoxRec> damage = em8::server::TakeTargetDamage(w.pScreen);
    if (w.wholeFrame) {
        // Replaces the list instead of adding to it, as the one box covers the entire screen.
        damage.assign(1, BoxRec{0, 0, static_cast<int16_t>(w.pScreen->width), static_cast<int16_t>(w.pScreen->height)});
        w.wholeFrame = false;
    }
    if (damage.empty()) return;
    SDL_Surface *dst = SDL_GetWindowSurface(w.window);
    if (!dst) return;
    PixmapPtr target = em8::server::GetTarget(w.pScreen).drawable;
    // Target words: red in bits 0-7, green 8-15, blue 16-23.
    SDL_Surface *src = SDL_CreateRGBSurfaceWithFormatFrom(target->devPrivate, target->drawable.width,
                                                          target->drawable.height, 32, target->devKind,
                                                          SDL_PIXELFORMAT_XBGR8888);
    // The surface only borrows the target's pixels, so freeing it after the copy leaves the target
    // intact.
    if (!src) return;
    std::vector<SDL_Rect> rects;
    const int k = config_.scale;
    for (const BoxRec &b : damage) {
        // A box excludes its x2 and y2: the box (10, 20)-(30, 25) is 20 × 5 pixels, and with k = 2
        // lands at (20, 40) as 40 × 10.
        SDL_Rect from{b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1};
        SDL_Rect to{b.x1 * k, b.y1 * k, from.w * k, from.h * k};
        if (k == 1) SDL_BlitSurface(src, &from, dst, &to);
        else SDL_BlitScaled(src, &from, dst, &to);  // nearest neighbour
        // Added after the blit, because SDL writes the clipped rectangle back into it; what is
        // sent to the window is what was drawn.
        rects.push_back(to);
    }
    SDL_FreeSurface(src);
    SDL_UpdateWindowSurfaceRects(w.window, rects.data(), static_cast<int>(rects.size()));
}

namespace {

// The window an event is about; 0 for events of no window.
uint32_t windowOfEvent(const SDL_Event &e) {
    // SDL_Event is a union, so the type decides which member's windowID may be read.
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    default: return 0;
    }
}

}  // namespace

bool Desktop::frame() {
    SDL_Event e;
    bool keepGoing = true;
    while (SDL_PollEvent(&e)) {
        // The loop goes on after a quit, so the events already queued are still handled and a last
        // frame is shown.
        if (e.type == SDL_QUIT) keepGoing = false;
        const int screen = screenOfWindow(windowOfEvent(e));
        if (screen < 0) continue;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            windows_[static_cast<size_t>(screen)].wholeFrame = true;
        input_.handle(e, screen);
    }
    // Comes after the events, so a pointer move handled above can already change the cursor in
    // this frame.
    cursor_.update();
    for (auto &w : windows_) show(w);
    return keepGoing;
}

}  // namespace xem8
