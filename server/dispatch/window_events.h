// The events of the window tree: the Notify events reported to
// StructureNotify on the window and SubstructureNotify on its parent, the
// Request events a redirecting client gets instead of the change, and
// VisibilityNotify from the clip lists.
#pragma once

#include <cstdint>

#include "dispatch/client.h"
#include "dispatch/events.h"
#include "host/services.h"

namespace em8::dispatch {

// The client other than requester that selected mask (SubstructureRedirect
// or ResizeRedirect, which only one client may hold) on the window.
Client *redirectingClient(WindowPtr pWin, uint32_t mask, const Client *requester);

void sendCreateNotify(WindowPtr pWin);
void sendMapNotify(WindowPtr pWin);
void sendUnmapNotify(WindowPtr pWin, bool fromConfigure);
void sendDestroyNotify(WindowPtr pWin);
void sendConfigureNotify(WindowPtr pWin);
void sendGravityNotify(WindowPtr pWin);
void sendCirculateNotify(WindowPtr pWin, uint8_t place);
// To the window, its old parent and its new (current) parent.
void sendReparentNotify(WindowPtr pWin, WindowPtr oldParent);
void sendColormapNotify(WindowPtr pWin, uint32_t colormap, bool isNew, bool installed);

void sendMapRequest(Client &to, WindowPtr pWin);
void sendCirculateRequest(Client &to, WindowPtr pWin, uint8_t place);
void sendResizeRequest(Client &to, WindowPtr pWin, uint16_t width, uint16_t height);
struct ConfigureRequestFields {
    uint8_t stackMode;
    uint32_t sibling;
    int16_t x, y;
    uint16_t width, height, borderWidth;
    uint16_t valueMask;
};
void sendConfigureRequest(Client &to, WindowPtr pWin, const ConfigureRequestFields &f);

// Starts following the visibility of a window someone selected
// VisibilityChange on (no event for the state it has now).
void followVisibility(WindowPtr pWin);

// How many changes of the window tree (a TreeChange ended, windows
// destroyed) there have been: what follows the tree need not look again
// while the count stands still.
uint64_t windowTreeChanges();
void noteWindowTreeChanged();

// One change of the window tree as a request makes it: Expose events wait
// until the structure events are out; at the end VisibilityNotify goes to
// every followed window whose state changed, then the exposures.
class TreeChange {
public:
    TreeChange() = default;
    ~TreeChange();
    TreeChange(const TreeChange &) = delete;
    TreeChange &operator=(const TreeChange &) = delete;

private:
    ExposureHold hold_;
};

// The window's part in the family's bookkeeping ends (at destruction).
void forgetWindowEvents(WindowPtr pWin);
void forgetAllWindowEvents();

}  // namespace em8::dispatch
