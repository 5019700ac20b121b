/*
 * Keeps the protocol's per-window data in one process-wide map keyed by window pointer, beside a
 * list of handlers to run when a window goes. Looking a window up creates its entry, so
 * forgetWindowState must run before the pointer can be reused, or a new window would inherit old
 * selections.
 */
#include "dispatch/window_state.h"

#include <algorithm>
#include <unordered_map>

namespace em8::dispatch {
namespace {

std::unordered_map<WindowPtr, WindowState> &states() {
    static std::unordered_map<WindowPtr, WindowState> s;
    return s;
}

std::vector<std::function<void(WindowPtr)>> &destroyHandlers() {
    static std::vector<std::function<void(WindowPtr)>> h;
    return h;
}

}  // namespace

uint32_t WindowState::maskOf(int client) const {
    for (const auto &s : selections)
        if (s.client == client) return s.mask;
    return 0;
}

uint32_t WindowState::allMasks() const {
    uint32_t m = 0;
    for (const auto &s : selections) m |= s.mask;
    return m;
}

void WindowState::select(int client, uint32_t mask) {
    auto it = std::find_if(selections.begin(), selections.end(), [&](auto &s) { return s.client == client; });
    if (it != selections.end()) {
        if (mask) it->mask = mask;
        else selections.erase(it);
    } else if (mask) {
        selections.push_back({client, mask});
    }
}

WindowState &windowState(WindowPtr pWin) { return states()[pWin]; }

void forgetWindowState(WindowPtr pWin) {
    // The handlers run before the erase, so they still see the window's state.
    for (const auto &h : destroyHandlers()) h(pWin);
    states().erase(pWin);
}

void onWindowDestroyed(std::function<void(WindowPtr)> handler) { destroyHandlers().push_back(std::move(handler)); }

void forgetAllWindowStates() { states().clear(); }

void forgetClientSelections(int client) {
    // Mask 0 only shrinks each selection list; map entries stay, so the iteration remains valid.
    for (auto &[win, st] : states()) st.select(client, 0);
}

}  // namespace em8::dispatch
