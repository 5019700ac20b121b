// The keyboard and pointer of the desktop's windows as the 8-bit screens'
// devices: SDL's events become the input core's pointer moves, buttons
// and keys, with the server's time stamps.
#pragma once

#include <cstdint>
#include <set>

union SDL_Event;

namespace xem8 {

class DesktopInput {
public:
    explicit DesktopInput(int scale) : scale_(scale) {}
    // One event of the window showing screen.
    void handle(const SDL_Event &e, int screen);
    // After a server reset the devices start afresh.
    void forget();

private:
    void moveTo(int screen, int windowX, int windowY);
    void button(int button, bool down);
    void key(uint8_t keycode, bool down, bool repeat);
    void releaseAll();  // the host window lost the keyboard

    int scale_;
    std::set<uint8_t> keysDown_;
    std::set<int> buttonsDown_;
};

// The server's keycode of an SDL scancode (the evdev code + 8, as the
// server's US keymap numbers keys); 0 for keys it does not have.
uint8_t keycodeOfScancode(int scancode);

}  // namespace xem8
