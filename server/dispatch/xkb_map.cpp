#include "dispatch/xkb_map.h"

#include "dispatch/keymap.h"

namespace em8::dispatch {
namespace {

constexpr uint8_t kShift = 0x01, kLock = 0x02, kControl = 0x04, kMod1 = 0x08, kMod2 = 0x10;  // Mod1: Alt, Mod2: Num Lock

// The types as X servers' default keymaps define them, with Num Lock's
// virtual modifier replaced by the real one it is bound to.
constexpr XkbTypeEntry kTwoLevelMap[] = {{kShift, 1}};
constexpr XkbTypeEntry kAlphabeticMap[] = {{kShift, 1}, {kLock, 1}};
constexpr XkbTypeEntry kKeypadMap[] = {{kMod2, 1}};
constexpr XkbTypeEntry kControlLevel2Map[] = {{kControl, 1}};
constexpr XkbTypeEntry kAltLevel2Map[] = {{kMod1, 1}};

constexpr XkbKeyType kTypes[] = {
    {"ONE_LEVEL", 0, 1, {}, {"Any", ""}},
    {"TWO_LEVEL", kShift, 2, kTwoLevelMap, {"Base", "Shift"}},
    {"ALPHABETIC", kShift | kLock, 2, kAlphabeticMap, {"Base", "Caps"}},
    {"KEYPAD", kShift | kMod2, 2, kKeypadMap, {"Base", "Number"}},
    {"PC_CONTROL_LEVEL2", kControl, 2, kControlLevel2Map, {"Base", "Control"}},
    {"PC_ALT_LEVEL2", kMod1, 2, kAltLevel2Map, {"Base", "Alt"}},
};

// Pause gives Break with Control, Print gives Sys_Req with Alt.
constexpr uint32_t kBreak = 0xff6b, kSysReq = 0xff15;

// Latin letters (Basic Latin and Latin-1) whose capital is the shifted
// keysym: Caps Lock applies to them.
bool isLetterPair(uint32_t lower, uint32_t upper) {
    const bool basic = lower >= 'a' && lower <= 'z';
    const bool latin1 = lower >= 0xe0 && lower <= 0xfe && lower != 0xf7;
    return (basic || latin1) && upper == lower - 0x20;
}

bool isKeypad(uint32_t sym) { return sym >= 0xff80 && sym <= 0xffbd; }

}  // namespace

std::span<const XkbKeyType> xkbKeyTypes() { return kTypes; }

XkbKeySyms xkbKeySyms(uint8_t keycode) {
    XkbKeySyms k;
    auto row = keyboard().keysymsOf(keycode);
    const uint32_t base = !row.empty() ? row[0] : 0, shifted = row.size() > 1 ? row[1] : 0;
    if (base == 0 && shifted == 0) return k;
    k.groups = 1;
    k.syms = {base, shifted};
    if (shifted == 0) return k;  // ONE_LEVEL
    k.width = 2;
    k.type = isLetterPair(base, shifted)             ? kAlphabetic
             : isKeypad(base) || isKeypad(shifted) ? kKeypad
             : shifted == kBreak                   ? kControlLevel2
             : shifted == kSysReq                  ? kAltLevel2
                                                   : kTwoLevel;
    return k;
}

}  // namespace em8::dispatch
