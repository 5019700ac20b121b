// What the protocol keeps of a window beyond the server's record: which
// clients select which events on it, and the attributes only clients read
// (gravity, override-redirect, save-under, cursor, backing hints).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/services.h"

namespace em8::dispatch {

struct EventSelection {
    int client;  // client index
    uint32_t mask;
};

struct WindowState {
    std::vector<EventSelection> selections;
    uint32_t doNotPropagate = 0;
    bool overrideRedirect = false;
    uint8_t bitGravity = 0;  // Forget
    uint8_t winGravity = 1;  // NorthWest
    bool saveUnder = false;
    uint32_t backingPlanes = ~0u;
    uint32_t backingPixel = 0;
    uint32_t cursor = 0;  // None: the parent's
    uint32_t visual = 0;
    bool backgroundParentRelative = false;
    bool borderParentRelative = false;

    uint32_t maskOf(int client) const;
    uint32_t allMasks() const;
    // Replaces the client's selection (mask 0 removes it).
    void select(int client, uint32_t mask);
};

// The state of a window, made on first use.
WindowState &windowState(WindowPtr pWin);
// At a window's destruction (before its record goes): drops its state and
// runs the handlers of the families that keep their own per-window data
// (properties, selection owners, the input focus, save-sets).
void forgetWindowState(WindowPtr pWin);
void onWindowDestroyed(std::function<void(WindowPtr)> handler);
// Every window's state: drops a client's selections when it goes.
void forgetClientSelections(int client);
// At a server reset every window is gone.
void forgetAllWindowStates();

}  // namespace em8::dispatch
