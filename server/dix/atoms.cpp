/*
 * Maps atom names to numbers and back, in one table that all the functions below share. Interning
 * looks a name up first and adds it only when absent. Numbers are handed out in sequence and no
 * name is removed singly, so a number keeps its name until the next reset.
 */
#include "atoms.h"

#include <deque>
#include <string>
#include <unordered_map>

namespace em8::server {
namespace {

// The predefined atoms in the protocol's order, 1 upward.
constexpr std::string_view kPredefined[] = {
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
// Catches a missing or extra name, which would shift the number of every later one; two swapped
// names still pass.
static_assert(std::size(kPredefined) == kLastPredefinedAtom);

class AtomTable {
public:
    AtomTable() { reset(); }

    // The predefined names go through add into an emptied table, so PRIMARY gets 1 again; they
    // count toward both limits.
    void reset() {
        names_.clear();
        atoms_.clear();
        nameBytes_ = 0;
        for (std::string_view n : kPredefined) add(n);
    }
    Atom find(std::string_view name) const {
        auto it = atoms_.find(name);
        return it == atoms_.end() ? 0 : it->second;
    }
    // Returns 0 when either limit would be passed. The name must be absent: a duplicate would take
    // a second number while the map kept the first. nameBytes_ stays within its limit, so the
    // subtraction cannot wrap.
    Atom add(std::string_view name) {
        if (names_.size() >= kMaxAtoms || name.size() > kMaxAtomNameBytes - nameBytes_) return 0;
        // A deque keeps every name where it is, so the map's keys stay valid.
        const std::string &stored = names_.emplace_back(name);
        nameBytes_ += name.size();
        const auto atom = static_cast<Atom>(names_.size());
        atoms_.emplace(stored, atom);
        return atom;
    }
    std::optional<std::string_view> name(Atom atom) const {
        if (atom == 0 || atom > names_.size()) return std::nullopt;
        return std::string_view(names_[atom - 1]);
    }

private:
    std::deque<std::string> names_;  // atom n is names_[n - 1]
    std::unordered_map<std::string_view, Atom> atoms_;
    size_t nameBytes_ = 0;
};

AtomTable &table() {
    static AtomTable t;
    return t;
}

}  // namespace

Atom InternAtom(std::string_view name) {
    if (Atom a = table().find(name)) return a;
    return table().add(name);
}

Atom FindAtom(std::string_view name) { return table().find(name); }

std::optional<std::string_view> NameOfAtom(Atom atom) { return table().name(atom); }

bool ValidAtom(Atom atom) { return table().name(atom).has_value(); }

// Views got from NameOfAtom dangle after this, and numbers above the predefined ones may come to
// stand for other names.
void ResetAtoms() { table().reset(); }

}  // namespace em8::server
