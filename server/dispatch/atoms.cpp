#include "dispatch/atoms.h"

#include <unordered_map>
#include <vector>

namespace em8::dispatch {
namespace {

// The predefined atoms in the protocol's order, 1 upward.
constexpr const char *kPredefined[] = {
    "PRIMARY", "SECONDARY", "ARC", "ATOM", "BITMAP", "CARDINAL", "COLORMAP", "CURSOR",
    "CUT_BUFFER0", "CUT_BUFFER1", "CUT_BUFFER2", "CUT_BUFFER3", "CUT_BUFFER4", "CUT_BUFFER5",
    "CUT_BUFFER6", "CUT_BUFFER7", "DRAWABLE", "FONT", "INTEGER", "PIXMAP", "POINT", "RECTANGLE",
    "RESOURCE_MANAGER", "RGB_COLOR_MAP", "RGB_BEST_MAP", "RGB_BLUE_MAP", "RGB_DEFAULT_MAP",
    "RGB_GRAY_MAP", "RGB_GREEN_MAP", "RGB_RED_MAP", "STRING", "VISUALID", "WINDOW", "WM_COMMAND",
    "WM_HINTS", "WM_CLIENT_MACHINE", "WM_ICON_NAME", "WM_ICON_SIZE", "WM_NAME", "WM_NORMAL_HINTS",
    "WM_SIZE_HINTS", "WM_ZOOM_HINTS", "MIN_SPACE", "NORM_SPACE", "MAX_SPACE", "END_SPACE",
    "SUPERSCRIPT_X", "SUPERSCRIPT_Y", "SUBSCRIPT_X", "SUBSCRIPT_Y", "UNDERLINE_POSITION",
    "UNDERLINE_THICKNESS", "STRIKEOUT_ASCENT", "STRIKEOUT_DESCENT", "ITALIC_ANGLE", "X_HEIGHT",
    "QUAD_WIDTH", "WEIGHT", "POINT_SIZE", "RESOLUTION", "COPYRIGHT", "NOTICE", "FONT_NAME",
    "FAMILY_NAME", "FULL_NAME", "CAP_HEIGHT", "WM_CLASS", "WM_TRANSIENT_FOR",
};

struct AtomTable {
    std::vector<std::string> names;  // atom n is names[n - 1]
    std::unordered_map<std::string, uint32_t> atoms;

    AtomTable() {
        for (const char *n : kPredefined) add(n);
    }
    uint32_t add(std::string_view name) {
        names.emplace_back(name);
        auto atom = static_cast<uint32_t>(names.size());
        atoms.emplace(names.back(), atom);
        return atom;
    }
};

AtomTable &table() {
    static AtomTable t;
    return t;
}

}  // namespace

uint32_t internAtom(std::string_view name) {
    if (auto a = findAtom(name)) return *a;
    return table().add(name);
}

std::optional<uint32_t> findAtom(std::string_view name) {
    auto it = table().atoms.find(std::string(name));
    if (it == table().atoms.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> atomName(uint32_t atom) {
    if (atom == 0 || atom > table().names.size()) return std::nullopt;
    return table().names[atom - 1];
}

}  // namespace em8::dispatch
