// The window tree as the protocol changes it: each operation checks
// redirection, changes the server's tree and sends its events in the
// protocol's order.  The requests, a client's save-set at its departure
// and the freeing of its windows all go through here.  requester: the
// client whose request it is (null: the server's own doing).
#pragma once

#include <cstdint>
#include <optional>

#include "dispatch/client.h"
#include "host/services.h"
#include "server.h"

namespace em8::dispatch {

void mapWindow(WindowPtr pWin, const Client *requester);
void mapSubwindows(WindowPtr pWin, const Client *requester);
void unmapWindow(WindowPtr pWin);
void unmapSubwindows(WindowPtr pWin);
// UnmapNotify if mapped, then DestroyNotify for every inferior before its
// parent, then the windows are freed (with their ids and state).  Roots
// stay.
void destroyWindow(WindowPtr pWin);
void destroySubwindows(WindowPtr pWin);
// The caller has checked the protocol's BadMatch rules.
void reparentWindow(WindowPtr pWin, WindowPtr newParent, int x, int y, const Client *requester);

// ConfigureWindow's values: only those whose bit is in mask count.
struct ConfigureValues {
    uint16_t mask = 0;  // XCB_CONFIG_WINDOW_*
    int x = 0, y = 0, width = 0, height = 0, borderWidth = 0;
    WindowPtr sibling = nullptr;
    uint8_t stackMode = 0;  // XCB_STACK_MODE_*
};
void configureWindow(WindowPtr pWin, const ConfigureValues &values, const Client *requester);
// direction: XCB_CIRCULATE_RAISE_LOWEST or XCB_CIRCULATE_LOWER_HIGHEST.
void circulateWindow(WindowPtr parent, uint8_t direction, const Client *requester);

// ChangeSaveSet: the caller has checked the window is not the client's.
void changeSaveSet(const Client &client, WindowPtr pWin, bool insert);

// Registers the window freer and the save-set handling at a client's
// departure; called whenever the screens are prepared.
void registerWindowFamily();

}  // namespace em8::dispatch
