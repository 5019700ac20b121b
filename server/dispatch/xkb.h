// The XKEYBOARD extension, version 1.0, as far as clients of a fixed US
// keyboard need it: Xlib loads its keyboard map through it (every
// XLookupString), xdotool reads the map and the state and locks the group.
// The map is derived from the core keymap (keymap.h), so that the core
// requests and XKEYBOARD always agree; the state adds locked and latched
// modifiers to the keys that are down.
#pragma once

#include <cstdint>

#include "dispatch/client.h"
#include "dispatch/request.h"

namespace em8::dispatch {

constexpr uint8_t kXkbOpcode = 135;
constexpr uint8_t kXkbFirstEvent = 85;  // every XKB event: its kind in byte 1
constexpr uint8_t kXkbFirstError = 137;  // Keyboard: a device spec naming no keyboard

// Every XKEYBOARD request; the minor opcode is the header's data byte.
void xkbRequest(Client &client, const Request &request);

// The input core tells what changed, after a key's or button's core event
// went out: locking keys lock, latches end, StateNotify goes to those who
// asked for it.
void xkbKeyChanged(uint8_t keycode, bool down, uint32_t time);
void xkbButtonChanged(uint8_t button, bool down, uint32_t time);
// The core keyboard or modifier mapping changed (MapNotify).
void xkbMappingChanged(uint8_t request, uint8_t firstKeycode, uint8_t count);

// Forgets clients' selections when they go and at a reset (registered once).
void prepareXkb();

}  // namespace em8::dispatch
