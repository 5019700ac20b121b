// The XKEYBOARD keyboard map, derived from the core keymap: one group per
// key, its two levels from the core's first two keysyms, and a key type
// chosen by what the keysyms are (no symbols beyond the shift level, a
// letter and its capital, a keypad key, Pause and Print whose second level
// is Control's and Alt's, any other pair).  There
// are no key actions, behaviours, explicit components or virtual
// modifiers: the locking keys and the modifiers act as the core defines.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace em8::dispatch {

struct XkbTypeEntry {
    uint8_t mods;   // the type's modifiers that must be down, no others
    uint8_t level;  // the level they choose (0 the first)
};

struct XkbKeyType {
    std::string_view name;
    uint8_t mods;  // the modifiers the type looks at
    uint8_t numLevels;
    std::span<const XkbTypeEntry> entries;
    std::array<std::string_view, 2> levelNames;
};

enum XkbTypeIndex : uint8_t {
    kOneLevel = 0,
    kTwoLevel,
    kAlphabetic,
    kKeypad,
    kControlLevel2,
    kAltLevel2,
};
std::span<const XkbKeyType> xkbKeyTypes();

// One key's symbols: no group at all when the core gives it none.
struct XkbKeySyms {
    uint8_t groups = 0;  // 0 or 1
    uint8_t type = kOneLevel;
    uint8_t width = 1;
    std::array<uint32_t, 2> syms{};
};
XkbKeySyms xkbKeySyms(uint8_t keycode);

}  // namespace em8::dispatch
