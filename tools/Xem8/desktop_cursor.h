// The 8-bit screen's cursor on the desktop's windows.  It is the host's
// own cursor, made from the cursor's image in its two colours (scaled
// like the window), so it moves with the host pointer without redrawing
// the frame, and the window's pixels stay exactly the screen's target.
#pragma once

#include "dispatch/cursors.h"

struct SDL_Cursor;

namespace xem8 {

class DesktopCursor {
public:
    explicit DesktopCursor(int scale) : scale_(scale) {}
    DesktopCursor(const DesktopCursor &) = delete;
    DesktopCursor &operator=(const DesktopCursor &) = delete;
    ~DesktopCursor();
    // Shows the cursor the pointer shows now, when it changed.
    void update();

private:
    int scale_;
    em8::dispatch::CursorImage shown_;
    bool known_ = false;
    SDL_Cursor *cursor_ = nullptr;
};

}  // namespace xem8
