// Clip lists of the window tree, in screen coordinates.  A realized
// window's borderClip is its borderSize within what its parent shows of its
// inside, less every mapped InputOutput sibling above it; its clipList is
// the inside part of that, less every mapped InputOutput child.  Unrealized
// windows have empty clip lists; InputOnly windows never clip others.
//
// A tree change recomputes only what it can reach: the changed windows'
// subtrees, and within the area they covered before or cover now, their
// siblings (from the top down, until that area is covered in both the old
// and the new stacking), those siblings' descendants and the parent's own
// clipList.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "dix/clip_region.h"
#include "host/services.h"

namespace em8::server::dix {

// What a window looked like before a tree change.
struct WindowSnapshot {
    int16_t x, y;
    uint16_t width, height, borderWidth;
    Region clipList;
    Region borderClip;

    bool sameGeometry(WindowPtr pWin) const {
        return x == pWin->drawable.x && y == pWin->drawable.y && width == pWin->drawable.width &&
               height == pWin->drawable.height && borderWidth == pWin->borderWidth;
    }
    Region winSize() const { return Region(makeBox(x, y, long{x} + width, long{y} + height)); }
};
WindowSnapshot snapshotOf(WindowPtr pWin);

// Recomputes positions, winSize, borderSize, realized, viewable, borderClip
// and clipList of the whole tree below and including root.
void recomputeClips(WindowPtr root);

// One tree change as a sequence of steps.  Each step: changing(w) for every
// window whose mapping, stacking, parent, position, size or border width the
// step alters, then the edits, then recompute().  Windows of one step share
// their parent (before and after); anything else is recomputed whole.
class ClipUpdate {
public:
    // steps: the change takes more than one step (each window is then
    // remembered whole, so that what it showed before the first step is
    // known after the last).
    explicit ClipUpdate(bool steps = false);
    ~ClipUpdate();
    ClipUpdate(const ClipUpdate &) = delete;
    ClipUpdate &operator=(const ClipUpdate &) = delete;

    void changing(WindowPtr pWin);
    void recompute();

    // Every window whose geometry or clip lists the steps recomputed, in the
    // order they were reached (a parent before its children, siblings from
    // the top).  A window the change alters, or one inside it, keeps its
    // whole state before the change (before); any other one only changed
    // within an area, and keeps its clipList and borderClip there before and
    // after (part).
    struct Part {
        Region oldClip, newClip, oldBorder, newBorder;
        // Showed something within the area and nothing now: the regions
        // are not kept, only whether the clipList lost any of it.
        bool onlyLost = false;
        bool clipLost = false;
    };
    struct Touched {
        WindowPtr win;
        std::optional<WindowSnapshot> before;
        Part part;
    };
    const std::vector<Touched> &touched() const { return touched_; }
    const WindowSnapshot *before(WindowPtr pWin) const;

private:
    struct Change {
        WindowPtr win;
        WindowPtr oldParent;  // null: was not linked
        WindowPtr oldNext;
        Region oldBorderSize;
        Region oldBorderClip;
        bool wasMapped;
        bool hid;  // was mapped and InputOutput: hid what lay below it
        bool reached = false;
    };
    class Walk;
    friend void recomputeClips(WindowPtr root);

    // Each window is reached once a step; over steps it is remembered
    // whole, once.
    void remember(WindowPtr pWin);
    // Index of a new record of the window's in-area change; none when the
    // window is remembered whole.
    std::optional<std::size_t> rememberPart(WindowPtr pWin);
    void touch(Touched t);
    void recomputeAll(WindowPtr root);

    bool wholeSnapshots_;

    std::vector<Change> changes_;
    std::unordered_map<WindowPtr, WindowSnapshot> early_;  // taken by changing(), placed when reached
    std::vector<Touched> touched_;  // held by index while the steps run
    std::optional<std::size_t> indexOf(WindowPtr pWin) const;
    mutable std::unordered_map<WindowPtr, std::size_t> index_;  // of touched_[0, indexed_)
    mutable std::size_t indexed_ = 0;
};

}  // namespace em8::server::dix
