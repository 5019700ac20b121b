// The input devices' state that clients read and change: the keyboard's
// keysym table and modifier map, its controls (bell, click, LEDs, auto
// repeat), which keys and buttons are down, the pointer's button map and
// acceleration.  No real device feeds it yet; the input-event core does
// when one does.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace em8::dispatch {

constexpr uint8_t kMinKeycode = 8;
constexpr uint8_t kMaxKeycode = 255;
constexpr int kPointerButtons = 10;

struct KeyboardState {
    // keysymsPerKeycode keysyms for each keycode from kMinKeycode.
    int keysymsPerKeycode = 0;
    std::vector<uint32_t> keysyms;
    // keycodesPerModifier keycodes for each of Shift, Lock, Control, Mod1-5.
    int keycodesPerModifier = 0;
    std::vector<uint8_t> modifierMap;

    int keyClickPercent = 0;
    int bellPercent = 50, bellPitch = 400, bellDuration = 100;
    uint32_t ledMask = 0;
    bool globalAutoRepeat = true;
    std::array<uint8_t, 32> autoRepeats{};  // bit per keycode
    std::array<uint8_t, 32> down{};         // bit per keycode, as QueryKeymap reports
    // Modifiers latched (until the next other key) or locked (Caps Lock,
    // Num Lock, or XKEYBOARD's LatchLockState) beside those of keys down.
    uint8_t latchedModifiers = 0, lockedModifiers = 0;

    std::span<const uint32_t> keysymsOf(uint8_t keycode) const;
    bool isDown(uint8_t keycode) const { return down[keycode / 8] >> (keycode % 8) & 1; }
    // The modifier bits (Shift = 1 ... Mod5 = 0x80) the keycode is mapped to.
    uint8_t modifiersOf(uint8_t keycode) const;
    // The modifier bits of the keys that are down.
    uint8_t baseModifiers() const;
    // What events report: the keys down, latched and locked modifiers.
    uint8_t modifierState() const { return baseModifiers() | latchedModifiers | lockedModifiers; }
};

struct PointerState {
    std::vector<uint8_t> buttonMap;  // physical button n+1 -> logical button
    uint16_t buttonsDown = 0;        // logical buttons, bit n for button n
    int accelNumerator = 2, accelDenominator = 1, threshold = 4;
};

KeyboardState &keyboard();
PointerState &pointerDevice();
// Both devices as the server starts them: a US layout, the usual modifier
// keys, ten buttons mapped one to one.
void resetInputDevices();

// The defaults ChangeKeyboardControl and ChangePointerControl restore.
const KeyboardState &defaultKeyboard();
const PointerState &defaultPointer();

}  // namespace em8::dispatch
