// A window's whole configuration as one tree change: geometry, border
// width, stacking relative to a sibling and the children its gravity moves;
// mapping several siblings at once; visibility from the clip lists.
#include <cstdint>

#include "dix/clip_region.h"
#include "dix/exposure.h"
#include "dix/window.h"
#include "server.h"

namespace em8::server {
namespace {

// Changes the geometry, stacking and mapping of windows, and reads their visibility from the clip
// regions. ConfigureWindow validates the whole request, works out the new place among the
// siblings, and then applies everything inside one TreeUpdate. Mapping and unmapping follow the
// same pattern: announce the windows, change them, then call finish. Siblings are linked from top
// to bottom, so a stacking place is expressed as the sibling directly below, with null for the
// bottom. Positions in a WindowConfig are outer corners, while a window's origin lies inside its
// border.
bool fits16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Both the outer corner and the origin inside the border must fit, because setOrigin narrows their
// sum to 16 bits: x 32760 with a border of 10 gives 32770 and is refused.
bool cornerFits(int x, int y, int borderWidth) {
    return fits16(x) && fits16(y) && fits16(long{x} + borderWidth) && fits16(long{y} + borderWidth);
}

// Outer rectangle relative to the parent's inside.
struct Outer {
    long x1, y1, x2, y2;
    // The far edges are exclusive, so rectangles that merely touch do not overlap: 0 to 10 and 10
    // to 20 are apart.
    bool overlaps(const Outer &o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
};

// An origin of 12 with border 2 and width 100 gives an outer span from 10 to 114.
Outer outerOf(WindowPtr pWin) {
    const long bw = pWin->borderWidth;
    const long x = pWin->origin.x - bw, y = pWin->origin.y - bw;
    return {x, y, x + pWin->drawable.width + 2 * bw, y + pWin->drawable.height + 2 * bw};
}

Outer outerOf(const WindowConfig &c) {
    const long bw = c.borderWidth;
    return {c.x, c.y, c.x + c.width + 2 * bw, c.y + c.height + 2 * bw};
}

// A mapped sibling above the window that overlaps its new rectangle (only
// sibling when given).
bool occludedBy(WindowPtr pWin, const Outer &box, WindowPtr only) {
    // Siblings before the window in the list are above it, so the walk stops on reaching it.
    for (WindowPtr s = pWin->parent->firstChild; s && s != pWin; s = s->nextSib)
        if ((!only || s == only) && s->mapped && outerOf(s).overlaps(box)) return true;
    return false;
}

// A mapped sibling below the window that its new rectangle overlaps.
bool occludes(WindowPtr pWin, const Outer &box, WindowPtr only) {
    for (WindowPtr s = pWin->nextSib; s; s = s->nextSib)
        if ((!only || s == only) && s->mapped && box.overlaps(outerOf(s))) return true;
    return false;
}

// If the window is already on top, this returns its present nextSib, which the caller recognises
// as no restacking.
WindowPtr belowWhenOnTop(WindowPtr pWin) {
    WindowPtr first = pWin->parent->firstChild;
    return first == pWin ? pWin->nextSib : first;
}

// Uses the window's current borderWidth, so a new width must be stored before this is called.
void setOrigin(WindowPtr pWin, int x, int y) {
    pWin->origin = DDXPointRec{static_cast<int16_t>(x + pWin->borderWidth),
                               static_cast<int16_t>(y + pWin->borderWidth)};
}

bool sameGeometry(WindowPtr pWin, const WindowConfig &c) {
    const WindowConfig now = CurrentConfig(pWin);
    return now.x == c.x && now.y == c.y && now.width == c.width && now.height == c.height &&
           now.borderWidth == c.borderWidth;
}

// Everything is checked before anything changes, so a refused request leaves the tree untouched. A
// window without a parent cannot be configured.
bool configOk(WindowPtr pWin, const WindowConfig &c) {
    if (!pWin || !pWin->parent) return false;
    if (c.width < 1 || c.height < 1 || c.width > UINT16_MAX || c.height > UINT16_MAX) return false;
    if (c.borderWidth < 0 || c.borderWidth > INT16_MAX || !cornerFits(c.x, c.y, c.borderWidth)) return false;
    if (c.sibling && (c.sibling == pWin || c.sibling->parent != pWin->parent)) return false;
    for (const auto &m : c.children)
        if (!m.child || m.child->parent != pWin || !cornerFits(m.x, m.y, m.child->borderWidth)) return false;
    return true;
}

void setMapped(std::span<const WindowPtr> windows, bool mapped) {
    // The update covers one screen, that of the last listed window whose state differs; if none
    // differs, no update is started.
    ScreenPtr pScreen = nullptr;
    for (WindowPtr w : windows)
        if (w && w->parent && w->mapped != mapped) pScreen = w->drawable.pScreen;
    if (!pScreen) return;
    dix::TreeUpdate update;
    // All the windows are announced before the first flag changes, and finish runs once for the
    // whole group.
    for (WindowPtr w : windows)
        if (w && w->parent && w->drawable.pScreen == pScreen && w->mapped != mapped) update.changing(w);
    for (WindowPtr w : windows)
        if (w && w->parent && w->drawable.pScreen == pScreen) w->mapped = mapped;
    update.finish();
}

}  // namespace

WindowConfig CurrentConfig(WindowPtr pWin) {
    WindowConfig c;
    c.borderWidth = pWin->borderWidth;
    c.x = pWin->origin.x - c.borderWidth;
    c.y = pWin->origin.y - c.borderWidth;
    c.width = pWin->drawable.width;
    c.height = pWin->drawable.height;
    return c;
}

// Returning the present nextSib means the window stays where it is.
WindowPtr SiblingBelowAfter(WindowPtr pWin, const WindowConfig &c) {
    if (!pWin->parent || !c.stackMode) return pWin->nextSib;
    WindowPtr sib = c.sibling;
    const Outer box = outerOf(c);
    switch (*c.stackMode) {
    case StackMode::Above:
        return sib ? sib : belowWhenOnTop(pWin);
    case StackMode::Below:
        if (!sib) return nullptr;
        // A window already directly below sib must not be given itself as its lower neighbour.
        // With A, W, B from the top, placing W below A returns B.
        return sib->nextSib == pWin ? pWin->nextSib : sib->nextSib;
    // occludedBy looks only above the window and occludes only below it,
    // so a sibling on the wrong side never counts.
    case StackMode::TopIf:
        return occludedBy(pWin, box, sib) ? belowWhenOnTop(pWin) : pWin->nextSib;
    case StackMode::BottomIf:
        return occludes(pWin, box, sib) ? nullptr : pWin->nextSib;
    case StackMode::Opposite:
        // Being covered is tested first, so a window that is both covered and covering goes to the
        // top.
        if (occludedBy(pWin, box, sib)) return belowWhenOnTop(pWin);
        return occludes(pWin, box, sib) ? nullptr : pWin->nextSib;
    }
    return pWin->nextSib;
}

bool ConfigureWindow(WindowPtr pWin, const WindowConfig &c) {
    if (!configOk(pWin, c)) return false;
    // Must run while the window is still linked at its old place, since the occlusion tests walk
    // the list from there; they use the new rectangle from c.
    WindowPtr below = SiblingBelowAfter(pWin, c);
    const bool restack = below != pWin->nextSib;
    // A request that differs only in bitGravity also ends here.
    if (!restack && c.children.empty() && sameGeometry(pWin, c)) return true;
    // The children moved by their gravity are recomputed with the window.
    dix::TreeUpdate update;
    update.changing(pWin);
    update.keepContents(pWin, c.bitGravity);
    // Stored first because setOrigin adds it to the outer corner. The narrowing casts lose
    // nothing, as configOk has bounded the values.
    pWin->borderWidth = static_cast<uint16_t>(c.borderWidth);
    setOrigin(pWin, c.x, c.y);
    pWin->drawable.width = static_cast<uint16_t>(c.width);
    pWin->drawable.height = static_cast<uint16_t>(c.height);
    for (const auto &m : c.children) {
        setOrigin(m.child, m.x, m.y);
        if (m.unmap) m.child->mapped = 0;
    }
    if (restack) {
        // Read before unlinking, so that linkAbove does not depend on what unlinkWindow leaves in
        // the window.
        WindowPtr parent = pWin->parent;
        dix::unlinkWindow(pWin);
        dix::linkAbove(pWin, parent, below);
    }
    update.finish();
    return true;
}

void MapWindows(std::span<const WindowPtr> windows) { setMapped(windows, true); }
void UnmapWindows(std::span<const WindowPtr> windows) { setMapped(windows, false); }

Visibility WindowVisibility(WindowPtr pWin) {
    if (!pWin || !pWin->viewable) return Visibility::NotViewable;
    dix::Region visible(pWin->borderClip);
    // Tested before the comparison, so an empty clip counts as obscured even if borderSize is
    // empty too.
    if (visible.empty()) return Visibility::FullyObscured;
    if (dix::sameArea(pWin->borderClip, pWin->borderSize)) return Visibility::Unobscured;
    return Visibility::PartiallyObscured;
}

}  // namespace em8::server
