/*
 * Carries out mapping, unmapping, destroying, reparenting, configuring and circulating windows.
 * Mapping, configuring and circulating first look for a client that redirects the operation; if
 * there is one, it gets a request event and the tree stays as it was. Otherwise the server's tree
 * is changed and the matching notify events are sent, with a TreeChange alive around both.
 * Save-sets, kept per client index, hold raw window pointers: forgetSaved drops them as windows
 * are destroyed, and rescueSaveSet uses them up when a client goes.
 */
#include "dispatch/window_tree.h"

#include <xcb/xproto.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "dispatch/protocol_error.h"
#include "dispatch/resources.h"
#include "dispatch/window_events.h"
#include "dispatch/window_state.h"
#include "dispatch/xserver.h"

namespace em8::dispatch {
namespace {

using server::StackMode;
using server::WindowConfig;

// Each client's save-set: windows of other clients to rescue when it goes.
std::unordered_map<int, std::vector<WindowPtr>> &saveSets() {
    static std::unordered_map<int, std::vector<WindowPtr>> s;
    return s;
}

std::vector<WindowPtr> childrenTopDown(WindowPtr parent) {
    std::vector<WindowPtr> v;
    for (WindowPtr w = parent->firstChild; w; w = w->nextSib) v.push_back(w);
    return v;
}

// Returns a copy of the sibling list, so destroySubwindows can free the children one after another
// without following links of a freed window.
std::vector<WindowPtr> childrenBottomUp(WindowPtr parent) {
    std::vector<WindowPtr> v;
    for (WindowPtr w = parent->lastChild; w; w = w->prevSib) v.push_back(w);
    return v;
}

// Inferiors before the window itself.
void notifyDestroyed(WindowPtr pWin) {
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib) notifyDestroyed(child);
    sendDestroyNotify(pWin);
}

// Must run while the child links still stand, so before server::DestroyWindow. Every window of the
// subtree gets its own forgetWindowState call, and with it the destroy handlers.
void forgetTree(WindowPtr pWin) {
    for (WindowPtr child = pWin->firstChild; child; child = child->nextSib) forgetTree(child);
    forgetWindowEvents(pWin);
    forgetWindowState(pWin);
}

// Unmaps the siblings together, then destroys them one by one.
void destroyWindows(const std::vector<WindowPtr> &windows) {
    // The mapped ones are picked out first because UnmapNotify is due only for them; destruction
    // below covers the whole list.
    std::vector<WindowPtr> mapped;
    for (WindowPtr w : windows)
        if (w->mapped) mapped.push_back(w);
    if (!mapped.empty()) {
        TreeChange change;
        for (WindowPtr w : mapped) sendUnmapNotify(w, false);
        server::UnmapWindows(mapped);
    }
    for (WindowPtr w : windows) {
        // The order matters: the events and the cleanup both walk the subtree and read its
        // windows, which server::DestroyWindow then frees.
        notifyDestroyed(w);
        forgetTree(w);
        server::DestroyWindow(w);
    }
    noteWindowTreeChanged();  // unmapped ones too: passive grabs go with them
}

// Where a child's win-gravity puts it when its parent's inside changes by
// dw, dh and moves by dx, dy on the screen (outer corner, parent
// coordinates).
struct GravityMove {
    int x, y;
    bool unmap;
};
// Starts from the child's outer corner, its origin less the border: origin 12 with border 2 gives
// x = 10. If the parent grows by dw = 30, North puts it at 25, NorthEast at 40 and West leaves it
// at 10. Halves round toward zero, so dw = -5 moves a centred child by -2.
GravityMove gravityMove(WindowPtr child, int dw, int dh, int dx, int dy) {
    const int x = child->origin.x - child->borderWidth, y = child->origin.y - child->borderWidth;
    switch (windowState(child).winGravity) {
    case XCB_GRAVITY_WIN_UNMAP: return {x, y, true};
    case XCB_GRAVITY_NORTH: return {x + dw / 2, y, false};
    case XCB_GRAVITY_NORTH_EAST: return {x + dw, y, false};
    case XCB_GRAVITY_WEST: return {x, y + dh / 2, false};
    case XCB_GRAVITY_CENTER: return {x + dw / 2, y + dh / 2, false};
    case XCB_GRAVITY_EAST: return {x + dw, y + dh / 2, false};
    case XCB_GRAVITY_SOUTH_WEST: return {x, y + dh, false};
    case XCB_GRAVITY_SOUTH: return {x + dw / 2, y + dh, false};
    case XCB_GRAVITY_SOUTH_EAST: return {x + dw, y + dh, false};
    // Taking back the parent's own move keeps the child at the same place on the screen.
    case XCB_GRAVITY_STATIC: return {x - dx, y - dy, false};
    default: return {x, y, false};  // NorthWest
    }
}

// Fills want.children with the children that the resize moves or unmaps; configureWindow later
// sends their events from the same list. Example: a parent dragged by its left edge from x 100 to
// 80 and from width 200 to 220 gives dx = -20, dw = 20, so a static child at x 10 goes to 30 and
// stays put on the screen.
void addGravityMoves(WindowPtr pWin, const WindowConfig &now, WindowConfig &want) {
    // Gravity acts on a change of size only; a mere move or new border width leaves the children's
    // coordinates alone.
    if (want.width == now.width && want.height == now.height) return;
    const int dw = want.width - now.width, dh = want.height - now.height;
    // The inside's move on the screen, for static gravity.
    const int dx = (want.x + want.borderWidth) - (now.x + now.borderWidth);
    const int dy = (want.y + want.borderWidth) - (now.y + now.borderWidth);
    for (WindowPtr child : childrenTopDown(pWin)) {
        const GravityMove m = gravityMove(child, dw, dh, dx, dy);
        if (m.unmap && !child->mapped) continue;
        const WindowConfig c = server::CurrentConfig(child);
        // A child that stays where it is gets no entry, and so no GravityNotify.
        if (!m.unmap && m.x == c.x && m.y == c.y) continue;
        want.children.push_back({child, m.x, m.y, m.unmap});
    }
}

// A dry run on a copy of the configuration: the window would move if the sibling below it
// afterwards differs from the one below it now.
bool wouldRestack(WindowPtr pWin, StackMode mode) {
    WindowConfig c = server::CurrentConfig(pWin);
    c.stackMode = mode;
    return server::SiblingBelowAfter(pWin, c) != pWin->nextSib;
}

void restack(WindowPtr pWin, StackMode mode) {
    WindowConfig c = server::CurrentConfig(pWin);
    c.stackMode = mode;
    server::ConfigureWindow(pWin, c);
}

// The rescue of one save-set window of a departing client: out from under
// the client's windows, then mapped.
void rescue(WindowPtr pWin, Client &client) {
    WindowPtr newParent = nullptr;
    // The climb does not stop at the first match, so the topmost ancestor owned by the client
    // decides. With root > A (client's) > B (another's) > C (client's) > pWin, newParent ends as
    // root, clear of both A and C. The root itself is not tested.
    for (WindowPtr a = pWin->parent; a && a->parent; a = a->parent)
        if (client.owns(a->drawable.id)) newParent = a->parent;
    if (newParent) {
        // Keeps the window's place on the screen: inside at 150, border 2, new parent's inside at
        // 100 gives x = 48.
        const int x = pWin->drawable.x - pWin->borderWidth - newParent->drawable.x;
        const int y = pWin->drawable.y - pWin->borderWidth - newParent->drawable.y;
        reparentWindow(pWin, newParent, x, y, &client);
    }
    if (!pWin->mapped) mapWindow(pWin, &client);
}

void rescueSaveSet(Client &client) {
    auto it = saveSets().find(client.index());
    if (it == saveSets().end()) return;
    // The set leaves the map before any rescue and whatever the close-down mode, so a later client
    // with the same index starts with none.
    const std::vector<WindowPtr> windows = std::move(it->second);
    saveSets().erase(it);
    if (client.closeDownMode() != CloseDown::Destroy) return;
    for (WindowPtr w : windows) rescue(w, client);
}

// Several clients may have saved the same window, so every set is searched; a pointer left behind
// would later be rescued after its window was freed.
void forgetSaved(WindowPtr pWin) {
    for (auto &[client, windows] : saveSets()) std::erase(windows, pWin);
}

}  // namespace

// Does nothing for a mapped window or a root. The window may still be unmapped on return, when the
// map was turned into a MapRequest.
void mapWindow(WindowPtr pWin, const Client *requester) {
    if (pWin->mapped || !pWin->parent) return;
    if (!windowState(pWin).overrideRedirect) {
        if (Client *wm = redirectingClient(pWin->parent, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, requester)) {
            sendMapRequest(*wm, pWin);
            return;
        }
    }
    TreeChange change;
    server::MapWindow(pWin);
    sendMapNotify(pWin);
}

// Decides for each child separately: with a redirecting client, an ordinary unmapped child yields
// a MapRequest, while an override-redirect one is mapped. Those to be mapped go to the server in
// one call, and their MapNotify events follow it.
void mapSubwindows(WindowPtr pWin, const Client *requester) {
    std::vector<WindowPtr> mapping;
    for (WindowPtr child : childrenTopDown(pWin)) {
        if (child->mapped) continue;
        Client *wm = windowState(child).overrideRedirect
                         ? nullptr
                         : redirectingClient(pWin, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, requester);
        if (wm) sendMapRequest(*wm, child);
        else mapping.push_back(child);
    }
    if (mapping.empty()) return;
    TreeChange change;
    server::MapWindows(mapping);
    for (WindowPtr child : mapping) sendMapNotify(child);
}

void unmapWindow(WindowPtr pWin) {
    if (!pWin->mapped || !pWin->parent) return;
    TreeChange change;
    // Sent before the server unmaps, the reverse of mapWindow. The flag is true only where
    // configureWindow reports a child unmapped by its gravity.
    sendUnmapNotify(pWin, false);
    server::UnmapWindow(pWin);
}

void unmapSubwindows(WindowPtr pWin) {
    std::vector<WindowPtr> unmapping;
    for (WindowPtr child : childrenBottomUp(pWin))
        if (child->mapped) unmapping.push_back(child);
    if (unmapping.empty()) return;
    TreeChange change;
    for (WindowPtr child : unmapping) sendUnmapNotify(child, false);
    server::UnmapWindows(unmapping);
}

void destroyWindow(WindowPtr pWin) {
    if (pWin->parent) destroyWindows({pWin});
}

void destroySubwindows(WindowPtr pWin) { destroyWindows(childrenBottomUp(pWin)); }

void reparentWindow(WindowPtr pWin, WindowPtr newParent, int x, int y, const Client *requester) {
    // Read before the move, since the event needs the parent the window is leaving.
    WindowPtr oldParent = pWin->parent;
    const bool wasMapped = pWin->mapped;
    unmapWindow(pWin);
    {
        TreeChange change;
        if (!server::ReparentWindow(pWin, newParent, x, y)) return;
        sendReparentNotify(pWin, oldParent);
    }
    // The remap goes through the redirection check against the new parent, so it may end as a
    // MapRequest. The scope above has closed its TreeChange by then; mapWindow opens its own.
    if (wasMapped) mapWindow(pWin, requester);
}

// Merges the given values into the current configuration, then offers the result to a redirecting
// client, or applies it and reports it. v.sibling must be non-null whenever its mask bit is set.
void configureWindow(WindowPtr pWin, const ConfigureValues &v, const Client *requester) {
    if (!pWin->parent) return;  // a root keeps its configuration
    const WindowConfig now = server::CurrentConfig(pWin);
    WindowConfig want = now;
    if (v.mask & XCB_CONFIG_WINDOW_X) want.x = v.x;
    if (v.mask & XCB_CONFIG_WINDOW_Y) want.y = v.y;
    if (v.mask & XCB_CONFIG_WINDOW_WIDTH) want.width = v.width;
    if (v.mask & XCB_CONFIG_WINDOW_HEIGHT) want.height = v.height;
    if (v.mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) want.borderWidth = v.borderWidth;
    if (v.mask & XCB_CONFIG_WINDOW_STACK_MODE) {
        want.stackMode = static_cast<StackMode>(v.stackMode);
        want.sibling = v.mask & XCB_CONFIG_WINDOW_SIBLING ? v.sibling : nullptr;
    }
    if (!windowState(pWin).overrideRedirect) {
        if (Client *wm = redirectingClient(pWin->parent, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, requester)) {
            // Fields the requester left out carry the window's current values, and the stack mode
            // defaults to Above; v.mask tells the receiver which ones were really asked for.
            sendConfigureRequest(
                *wm, pWin,
                {v.mask & XCB_CONFIG_WINDOW_STACK_MODE ? v.stackMode : uint8_t{XCB_STACK_MODE_ABOVE},
                 v.mask & XCB_CONFIG_WINDOW_SIBLING ? v.sibling->drawable.id : 0, static_cast<int16_t>(want.x),
                 static_cast<int16_t>(want.y), static_cast<uint16_t>(want.width),
                 static_cast<uint16_t>(want.height), static_cast<uint16_t>(want.borderWidth), v.mask});
            return;
        }
    }
    if (want.width != now.width || want.height != now.height) {
        if (Client *rc = redirectingClient(pWin, XCB_EVENT_MASK_RESIZE_REDIRECT, requester)) {
            sendResizeRequest(*rc, pWin, static_cast<uint16_t>(want.width), static_cast<uint16_t>(want.height));
            // Only the size is held back. A request for x 20 and width 150 on a window of width
            // 100 sends a ResizeRequest for 150, yet still moves the window to x 20 at width 100.
            want.width = now.width;
            want.height = now.height;
        }
    }
    // Has to follow the resize redirection, or children would shift for a size the window does not
    // take.
    addGravityMoves(pWin, now, want);
    want.bitGravity = windowState(pWin).bitGravity;
    const bool moves = want.x != now.x || want.y != now.y || want.width != now.width ||
                       want.height != now.height || want.borderWidth != now.borderWidth;
    if (!moves && server::SiblingBelowAfter(pWin, want) == pWin->nextSib) return;  // no change, no event
    TreeChange change;
    if (!server::ConfigureWindow(pWin, want)) badValue(static_cast<uint32_t>(want.x));
    sendConfigureNotify(pWin);
    // The children that their gravity unmaps are reported first.
    for (const auto &m : want.children)
        if (m.unmap) sendUnmapNotify(m.child, true);
    for (const auto &m : want.children)
        if (!m.unmap) sendGravityNotify(m.child);
}

// Looks for the lowest mapped child that TopIf would move, or the highest that BottomIf would
// move. If there is none, neither a request nor an event goes out.
void circulateWindow(WindowPtr parent, uint8_t direction, const Client *requester) {
    const bool raise = direction == XCB_CIRCULATE_RAISE_LOWEST;
    WindowPtr target = nullptr;
    for (WindowPtr w : raise ? childrenBottomUp(parent) : childrenTopDown(parent)) {
        if (w->mapped && wouldRestack(w, raise ? StackMode::TopIf : StackMode::BottomIf)) {
            target = w;
            break;
        }
    }
    if (!target) return;
    const uint8_t place = raise ? XCB_PLACE_ON_TOP : XCB_PLACE_ON_BOTTOM;
    if (Client *wm = redirectingClient(parent, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, requester)) {
        sendCirculateRequest(*wm, target, place);
        return;
    }
    TreeChange change;
    // The conditional modes served only to choose the window; Above and Below now place it
    // unconditionally.
    restack(target, raise ? StackMode::Above : StackMode::Below);
    sendCirculateNotify(target, place);
}

// A window is stored once however often it is inserted, and removing an absent one has no effect.
void changeSaveSet(const Client &client, WindowPtr pWin, bool insert) {
    std::vector<WindowPtr> &set = saveSets()[client.index()];
    const bool present = std::find(set.begin(), set.end(), pWin) != set.end();
    if (insert && !present) set.push_back(pWin);
    if (!insert) std::erase(set, pWin);
}

void registerWindowFamily() {
    setResourceFreer(RT_WINDOW, [](uint32_t, void *value) { destroyWindow(static_cast<WindowPtr>(value)); });
    static bool registered = false;
    // Later calls set only the freer again. onWindowDestroyed appends without looking for
    // duplicates, so registering again would run forgetSaved twice per window.
    if (registered) return;
    registered = true;
    xserver().onClientDestroyed(rescueSaveSet);
    onWindowDestroyed(forgetSaved);
    xserver().onReset([] {
        saveSets().clear();
        forgetAllWindowEvents();
    });
}

}  // namespace em8::dispatch
