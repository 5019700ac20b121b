// Window-tree changes that the protocol's window requests need beyond
// mapping, raising and moving one window at a time: a whole configuration
// (position, size, border width, stacking relative to a sibling, the
// children's gravity) as one change, reparenting, mapping or unmapping
// several siblings at once, and what the clip lists say about a window's
// visibility.  Like the calls in server.h, each change recomputes the clip
// lists once and paints (and reports through the exposure handler) what it
// uncovers.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "host/services.h"

namespace em8::server {

struct WindowAttributes;  // server.h

enum class StackMode { Above, Below, TopIf, BottomIf, Opposite };

// A window's configuration; x and y are the outer corner (border
// included) relative to the parent's inside, as the protocol gives them.
struct WindowConfig {
    int x = 0, y = 0;
    int width = 1, height = 1;
    int borderWidth = 0;
    std::optional<StackMode> stackMode;  // unset: the stacking stays
    WindowPtr sibling = nullptr;         // null: relative to all siblings
    // Children moved (or unmapped) by their window gravity in the same
    // change; x and y as above.
    struct ChildMove {
        WindowPtr child;
        int x, y;
        bool unmap;
    };
    std::vector<ChildMove> children;
    // The window's bit gravity (protocol numbering: 0 Forget, 1 NorthWest
    // to 9 SouthEast, 10 Static): where its contents stay when its size
    // changes.  A move keeps them whatever it is.
    int bitGravity = 0;
};

WindowConfig CurrentConfig(WindowPtr pWin);

// Where the stack mode places the window among its siblings, occlusion
// judged with the new geometry: the sibling that will be directly below it
// (null: it will be the bottom one), as ConfigureNotify's above-sibling
// names it.
WindowPtr SiblingBelowAfter(WindowPtr pWin, const WindowConfig &config);

// Applies the configuration as one tree change.  False (and nothing
// changes) when a value does not fit the protocol's types, the sibling is
// not a sibling, or the window is a root.
bool ConfigureWindow(WindowPtr pWin, const WindowConfig &config);

// Moves the window (with its subtree) to the top of newParent's children
// at x, y (outer corner); its mapped flag is kept.  False when newParent
// is the window, one of its inferiors, on another screen, or the window is
// a root.
bool ReparentWindow(WindowPtr pWin, WindowPtr newParent, int x, int y);

// Maps (or unmaps) every window of the list in one tree change.
void MapWindows(std::span<const WindowPtr> windows);
void UnmapWindows(std::span<const WindowPtr> windows);

// The protocol's VisibilityNotify states, from the window's borderClip
// (what siblings and ancestors leave of it; its own children do not count).
enum class Visibility { Unobscured, PartiallyObscured, FullyObscured, NotViewable };
Visibility WindowVisibility(WindowPtr pWin);

// Border changes (the background has SetWindowBackground); a
// parent-relative background shows the parent's.
void SetWindowBorder(WindowPtr pWin, const WindowAttributes &attrs);
void SetWindowBackgroundParentRelative(WindowPtr pWin);

// Whether the colormap is the one installed on its screen.
bool IsColormapInstalled(ColormapPtr pmap);

}  // namespace em8::server
