/*
 * Translates SDL events into calls of the input core: pointer moves, buttons and keys, each
 * stamped with the server's clock. handle() picks the event apart and goes through moveTo(),
 * button() and key(), of which the last two also keep the sets of what is held down. Those sets
 * exist so that releaseAll() can send the missing releases when the host window loses the keyboard
 * focus.
 */
#include "desktop_input.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "dispatch/input_core.h"
#include "dispatch/keymap.h"
#include "dispatch/xserver.h"

namespace xem8 {
namespace {

namespace dispatch = em8::dispatch;

uint32_t now() { return dispatch::xserver().now(); }

// SDL's scancodes (USB usages) and the evdev codes of the same keys.
constexpr std::pair<SDL_Scancode, uint8_t> kEvdevCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_1, 2},           {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},            {SDL_SCANCODE_4, 5},           {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},            {SDL_SCANCODE_7, 8},           {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},           {SDL_SCANCODE_0, 11},          {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},      {SDL_SCANCODE_BACKSPACE, 14},  {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},           {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},           {SDL_SCANCODE_T, 20},          {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},           {SDL_SCANCODE_I, 23},          {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},           {SDL_SCANCODE_LEFTBRACKET, 26}, {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},      {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},           {SDL_SCANCODE_D, 32},          {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},           {SDL_SCANCODE_H, 35},          {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},           {SDL_SCANCODE_L, 38},          {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},  {SDL_SCANCODE_GRAVE, 41},      {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},   {SDL_SCANCODE_NONUSHASH, 43},  {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},           {SDL_SCANCODE_C, 46},          {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},           {SDL_SCANCODE_N, 49},          {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},       {SDL_SCANCODE_PERIOD, 52},     {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},      {SDL_SCANCODE_KP_MULTIPLY, 55}, {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},       {SDL_SCANCODE_CAPSLOCK, 58},   {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},          {SDL_SCANCODE_F3, 61},         {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},          {SDL_SCANCODE_F6, 64},         {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},          {SDL_SCANCODE_F9, 67},         {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69}, {SDL_SCANCODE_SCROLLLOCK, 70}, {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},        {SDL_SCANCODE_KP_9, 73},       {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},        {SDL_SCANCODE_KP_5, 76},       {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},     {SDL_SCANCODE_KP_1, 79},       {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},        {SDL_SCANCODE_KP_0, 82},       {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},     {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_KP_ENTER, 96},    {SDL_SCANCODE_RCTRL, 97},      {SDL_SCANCODE_KP_DIVIDE, 98},
    {SDL_SCANCODE_PRINTSCREEN, 99}, {SDL_SCANCODE_RALT, 100},      {SDL_SCANCODE_HOME, 102},
    {SDL_SCANCODE_UP, 103},         {SDL_SCANCODE_PAGEUP, 104},    {SDL_SCANCODE_LEFT, 105},
    {SDL_SCANCODE_RIGHT, 106},      {SDL_SCANCODE_END, 107},       {SDL_SCANCODE_DOWN, 108},
    {SDL_SCANCODE_PAGEDOWN, 109},   {SDL_SCANCODE_INSERT, 110},    {SDL_SCANCODE_DELETE, 111},
    {SDL_SCANCODE_KP_EQUALS, 117},  {SDL_SCANCODE_PAUSE, 119},     {SDL_SCANCODE_LGUI, 125},
    {SDL_SCANCODE_RGUI, 126},       {SDL_SCANCODE_APPLICATION, 127},
};
// Core X keycodes start at 8, so Escape, evdev 1, is keycode 9. The largest code in the table,
// 127, gives 135, which still fits in a uint8_t.
constexpr uint8_t kEvdevOffset = 8;

// SDL's extra buttons are the back and forward buttons, 8 and 9 in X.
int xButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_X1: return 8;
    case SDL_BUTTON_X2: return 9;
    default: return sdlButton;  // left 1, middle 2, right 3
    }
}

}  // namespace

// A linear search is enough for single key events. Two scancodes may share a code: the backslash
// and the non-US hash key both give 43 + 8 = 51. The 0 returned for an unlisted key is what key()
// drops.
uint8_t keycodeOfScancode(int scancode) {
    for (const auto &[sdl, evdev] : kEvdevCodes)
        if (sdl == scancode) return static_cast<uint8_t>(evdev + kEvdevOffset);
    return 0;
}

// With a scale of 2, window x 101 is screen x 50. Negative values are mapped to -1 by hand,
// because integer division rounds towards zero and would turn -1 / 2 into 0, a position on the
// screen.
void DesktopInput::moveTo(int screen, int windowX, int windowY) {
    // Window pixels to screen pixels; the core clamps to the screen.
    auto toScreen = [&](int v) { return v < 0 ? -1 : v / scale_; };
    dispatch::movePointer(screen, toScreen(windowX), toScreen(windowY), now());
}

// The set is updated before the core is told. A second press of a held button leaves one entry, so
// one release clears it.
void DesktopInput::button(int button, bool down) {
    if (down) buttonsDown_.insert(button);
    else buttonsDown_.erase(button);
    dispatch::pressButton(button, down, now());
}

// The host repeats keys held down; the 8-bit screen's clients get the
// repeats (as release and press, the way X servers repeat) only for keys
// auto-repeat is on for, as ChangeKeyboardControl left it.
void DesktopInput::key(uint8_t keycode, bool down, bool repeat) {
    if (!keycode) return;
    // The autoRepeats bitmap has one bit per keycode: keycode 38 is bit 6 of byte 4. When the
    // global switch or the key's own bit is off, the repeat is dropped whole. Otherwise a release
    // goes out here and the press follows at the end of the method, while keysDown_ keeps the key
    // throughout.
    if (repeat) {
        const dispatch::KeyboardState &k = dispatch::keyboard();
        if (!k.globalAutoRepeat || !(k.autoRepeats[keycode / 8] >> (keycode % 8) & 1)) return;
        dispatch::pressKey(keycode, false, now());
    }
    if (down) keysDown_.insert(keycode);
    else keysDown_.erase(keycode);
    dispatch::pressKey(keycode, down, now());
}

void DesktopInput::releaseAll() {
    // Both loops walk a copy, since key() and button() erase the entry from the member set and
    // would invalidate the iterator in use.
    for (uint8_t k : std::set<uint8_t>(keysDown_)) key(k, false, false);
    for (int b : std::set<int>(buttonsDown_)) button(b, false);
}

// Sends no releases, unlike releaseAll(): after a reset the core's devices no longer know of the
// old presses, so only the bookkeeping is emptied.
void DesktopInput::forget() {
    keysDown_.clear();
    buttonsDown_.clear();
}

void DesktopInput::handle(const SDL_Event &e, int screen) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        moveTo(screen, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The pointer is moved first, so that the press or release is reported at the place where
        // it happened even if no motion event came before it.
        moveTo(screen, e.button.x, e.button.y);
        button(xButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        // A click of the wheel is a press and release: 4 up, 5 down, 6
        // left, 7 right.
        const int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        // SDL negates the amounts when the direction is flipped, and flip undoes that: y = -2 with
        // a flipped wheel becomes dy = 2, two clicks of button 4. An amount of 0 gives no clicks
        // on that axis.
        const int dy = e.wheel.y * flip, dx = e.wheel.x * flip;
        for (int i = 0; i < std::abs(dy); ++i) {
            // Press and release go out as a pair, so a wheel button does not stay in buttonsDown_.
            button(dy > 0 ? 4 : 5, true);
            button(dy > 0 ? 4 : 5, false);
        }
        for (int i = 0; i < std::abs(dx); ++i) {
            button(dx > 0 ? 7 : 6, true);
            button(dx > 0 ? 7 : 6, false);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A key without a keycode arrives in key() as 0 and is ignored there.
        key(keycodeOfScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_ENTER) {
            // Where the pointer came in; leaving keeps it where it was.
            int x = 0, y = 0;
            // The enter event carries no position, so it is asked of SDL, which gives it relative
            // to the window that has the mouse focus.
            SDL_GetMouseState(&x, &y);
            moveTo(screen, x, y);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            releaseAll();  // keys and buttons released elsewhere are not seen
        }
        break;
    default:
        break;
    }
}

}  // namespace xem8
