// The window attributes of CreateWindow and ChangeWindowAttributes: the
// value list decoded and checked in mask order (so the first bad value is
// the one reported), then applied to the window and its protocol state.
#pragma once

#include <cstdint>
#include <optional>

#include "dispatch/client.h"
#include "dispatch/request.h"
#include "host/services.h"

namespace em8::dispatch {

// What the attributes are checked against: the window being made or
// changed, its parent (null for a root), class and visual.
struct AttributeTarget {
    ScreenPtr pScreen;
    WindowPtr parent;
    int c_class;  // InputOutput or InputOnly
    VisualPtr visual;
    WindowPtr window = nullptr;  // null while it is being created
};

struct WindowAttributeValues {
    uint32_t mask = 0;  // XCB_CW_*
    // None, ParentRelative and CopyFromParent, by other names (the host's
    // macros take those).
    enum class Paint { Nothing, ParentsBackground, ParentsBorder, Pixmap, Pixel };
    Paint background = Paint::Nothing, border = Paint::ParentsBorder;
    PixmapPtr backgroundPixmap = nullptr, borderPixmap = nullptr;
    uint32_t backgroundPixel = 0, borderPixel = 0;
    uint8_t bitGravity = 0, winGravity = 0, backingStore = 0;
    uint32_t backingPlanes = 0, backingPixel = 0;
    bool overrideRedirect = false, saveUnder = false;
    uint32_t eventMask = 0, doNotPropagate = 0;
    std::optional<uint32_t> colormap;  // resolved: CopyFromParent is the parent's
    uint32_t cursor = 0;
};

// Reads the value list at offset (BadLength unless it holds exactly the
// mask's values) and checks every value: BadValue, BadMatch, BadPixmap,
// BadColor, BadCursor and BadAccess (redirect and button selections).
WindowAttributeValues decodeWindowAttributes(const Client &client, const Request &r, size_t offset,
                                             uint32_t mask, const AttributeTarget &target);

// The colormap a new window gets without one named: its parent's.
uint32_t windowColormap(WindowPtr pWin);

// Applies decoded values to a window (at creation, after the server made
// it: background, border and colormap are then already set).
void applyWindowAttributes(const Client &client, WindowPtr pWin, const WindowAttributeValues &v, bool creating);

}  // namespace em8::dispatch
