// Each parent's children in stacking order with their border boxes packed
// side by side, so that the walk of a tree change finds the next sibling
// whose box meets its area by testing eight boxes at a time, instead of
// following the links of every sibling it passes (under a flat stack of
// thousands of windows a change passes hundreds).
//
// The stacking links and computeGeometry keep every index up to date: a
// child's box here is always its borderSize's extents.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/services.h"

namespace em8::server::dix {

class SiblingIndex {
public:
    using Slot = std::uint32_t;

    // The parent's index; null when it has no children.
    static const SiblingIndex *of(WindowPtr parent);

    // pWin was just linked into its parent's stack.
    static void linked(WindowPtr pWin);
    // pWin was just unlinked from parent's stack.
    static void unlinked(WindowPtr pWin, WindowPtr parent);
    // pWin's borderSize was just set.
    static void moved(WindowPtr pWin);

    // Slots go down the stack: a lower sibling has a higher slot.  Free
    // slots hold no window.
    Slot begin() const { return begin_; }
    Slot end() const { return end_; }
    WindowPtr at(Slot s) const { return windows_[s]; }
    std::optional<Slot> slotOf(WindowPtr child) const;

    // The first slot in [from, limit) whose box meets box (shares a pixel
    // with it, as far as their edges tell), or limit.  limit <= end().
    Slot nextMeeting(Slot from, Slot limit, const BoxRec &box) const;

    // Bookkeeping of the registry's (public for its container).
    explicit SiblingIndex(WindowPtr parent) : parent_(parent) {}

private:
    void place(Slot s, WindowPtr pWin);
    void clear(Slot s);
    // Lays the parent's children out afresh, with room above and below.
    void rebuild();
    void trim();

    WindowPtr parent_;
    // One entry per slot; a free slot's box meets nothing.
    std::vector<std::int16_t> x1_, y1_, x2_, y2_;
    std::vector<WindowPtr> windows_;
    Slot begin_ = 0, end_ = 0;
    std::size_t count_ = 0;  // windows held
};

}  // namespace em8::server::dix
