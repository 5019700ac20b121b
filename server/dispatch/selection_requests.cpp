// Selections (SetSelectionOwner, GetSelectionOwner, ConvertSelection, with
// SelectionClear, SelectionRequest and SelectionNotify) and SendEvent.
// Selections are global to the server; an owner's selections end when it
// goes or its window does.
#include <xcb/xproto.h>

#include <cstring>
#include <map>

#include "dispatch/event_swap.h"
#include "dispatch/events.h"
#include "dispatch/input.h"
#include "dispatch/input_core.h"
#include "dispatch/reply.h"
#include "dispatch/request_table.h"
#include "dispatch/resources.h"
#include "dispatch/window_state.h"
#include "dispatch/xserver.h"
#include "server.h"

namespace em8::dispatch {
namespace {

using server::Atom;

// Every event mask bit the protocol defines.
constexpr uint32_t kAllEventMasks = 0x1ffffff;

// An entry outlives its owner: window and client drop to 0 while the time stays, so a later
// SetSelectionOwner is still measured against the last change.
struct Selection {
    uint32_t window = 0;  // None: no owner
    int client = 0;
    uint32_t time = 0;    // last-change time
};

std::map<Atom, Selection> &selections() {
    static std::map<Atom, Selection> s;
    return s;
}

Atom checkAtom(Atom atom) {
    if (!server::ValidAtom(atom)) fail(XCB_ATOM, atom);
    return atom;
}

// The owner, forgetting one whose window has gone since.
Selection *ownedSelection(Atom atom) {
    // Finds the entry without creating one, so asking about a selection nobody has set leaves the
    // map as it was.
    auto it = selections().find(atom);
    if (it == selections().end() || !it->second.window) return nullptr;
    auto r = server::LookupResource(it->second.window);
    // The id must still name a window and the client must still be connected. Otherwise the entry
    // is cleared here, on first use, so callers that get a non-null result can rely on both.
    if (!r || r->type != RT_WINDOW || !xserver().client(it->second.client)) {
        it->second.window = 0;
        it->second.client = 0;
        return nullptr;
    }
    return &it->second;
}

// Takes or gives up a selection. The window, atom and time are all checked before the owner
// changes; a bad window or atom raises an error, while an unsuitable time is ignored without one.
void setSelectionOwner(Client &c, const Request &r) {
    auto q = r.fixed<xcb_set_selection_owner_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    const uint32_t owner = o(q.owner);
    if (owner) lookupWindow(owner);
    const Atom atom = checkAtom(o(q.selection));
    uint32_t time = o(q.time);
    const uint32_t now = xserver().now();
    // CurrentTime is replaced before the comparisons, so that the stored time is a real server
    // time.
    if (time == XCB_CURRENT_TIME) time = now;
    // Creates the entry on first use, with time 0. The reference stays good through the call
    // below, since ownedSelection changes entries in place and erases none.
    Selection &s = selections()[atom];
    // The time must lie between the last change and now. With a last change at 500 and the clock
    // at 900, 700 is taken, while 400 and 1000 leave the owner alone.
    if (timeBefore(time, s.time) || timeBefore(now, time)) return;
    const Selection *old = ownedSelection(atom);
    // Giving up with None records client 0, which differs from a real owner's index, so a client
    // that drops its own selection gets SelectionClear too. Moving it between two windows of one
    // client sends nothing.
    const int newClient = owner ? c.index() : 0;
    if (old && old->client != newClient) {
        // old points at the same entry as s, so the event must be built before s is overwritten.
        // The builder holds references to locals and has to run before this function returns.
        const uint32_t oldWindow = old->window;
        if (Client *oc = xserver().client(old->client))
            deliverToClient(*oc, [&](const ByteOrder &bo) {
                xcb_selection_clear_event_t e{};
                e.response_type = XCB_SELECTION_CLEAR;
                e.time = bo(time);
                e.owner = bo(oldWindow);
                e.selection = bo(atom);
                return eventBytes(e);
            });
    }
    s = {owner, newClient, time};
}

void getSelectionOwner(Client &c, const Request &r) {
    auto q = r.fixed<xcb_get_selection_owner_request_t>();
    r.requireSize(sizeof q);
    // A stale owner is forgotten by this lookup, so the reply names either a window that still
    // exists or None (0).
    const Selection *s = ownedSelection(checkAtom(r.order()(q.selection)));
    xcb_get_selection_owner_reply_t rep{};
    rep.owner = c.order()(s ? s->window : 0u);
    sendReply(c, rep);
}

// Passes the request to the selection's owner, which is then expected to answer the requestor
// itself. Only when there is no owner does the server answer, with a SelectionNotify.
void convertSelection(Client &c, const Request &r) {
    auto q = r.fixed<xcb_convert_selection_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    const uint32_t requestor = lookupWindow(o(q.requestor))->drawable.id;
    const Atom selection = checkAtom(o(q.selection));
    const Atom target = checkAtom(o(q.target));
    const Atom property = o(q.property);
    // None is allowed as the property and reaches the owner unchanged.
    if (property) checkAtom(property);
    // Unlike in SetSelectionOwner, CurrentTime is not replaced: the owner sees what the client
    // sent.
    const uint32_t time = o(q.time);
    if (const Selection *s = ownedSelection(selection)) {
        const uint32_t owner = s->window;
        if (Client *oc = xserver().client(s->client))
            deliverToClient(*oc, [&](const ByteOrder &bo) {
                xcb_selection_request_event_t e{};
                e.response_type = XCB_SELECTION_REQUEST;
                e.time = bo(time);
                e.owner = bo(owner);
                e.requestor = bo(requestor);
                e.selection = bo(selection);
                e.target = bo(target);
                e.property = bo(property);
                return eventBytes(e);
            });
        return;
    }
    deliverToClient(c, [&](const ByteOrder &bo) {
        xcb_selection_notify_event_t e{};
        e.response_type = XCB_SELECTION_NOTIFY;
        e.time = bo(time);
        e.requestor = bo(requestor);
        e.selection = bo(selection);
        e.target = bo(target);
        e.property = 0;  // None: nobody owns the selection
        return eventBytes(e);
    });
}

// The window SendEvent's destination names; null when the event goes
// nowhere (the focus is None).
WindowPtr sendEventDestination(uint32_t destination, WindowPtr &focusStop) {
    WindowPtr pointerWin = pointerWindow();
    if (destination == XCB_SEND_EVENT_DEST_POINTER_WINDOW) return pointerWin;
    if (destination != XCB_SEND_EVENT_DEST_ITEM_FOCUS) return lookupWindow(destination);
    const FocusState &f = focus();
    if (f.window == kFocusNone) return nullptr;
    // With the focus at PointerRoot, the root of the pointer's screen stands in for the focus
    // window.
    WindowPtr fw = f.window == kFocusPointerRoot ? rootOf(pointerWin) : focusWindow();
    if (!fw) return nullptr;
    // Set for the InputFocus destination only; it is handed to propagationTarget as the limit of
    // the climb.
    focusStop = fw;
    // The pointer's window is chosen if it is the focus window or inside it, else the focus window
    // itself.
    return pointerWin && (pointerWin == fw || isAncestor(fw, pointerWin)) ? pointerWin : fw;
}

void sendEvent(Client &, const Request &r) {
    auto q = r.fixed<xcb_send_event_request_t>();
    r.requireSize(sizeof q);
    const auto &o = r.order();
    checkRange(q.propagate, 0, 1);
    const uint8_t code = static_cast<uint8_t>(q.event[0]);
    if (!isCoreEvent(code)) badValue(code);
    const uint32_t mask = o(q.event_mask);
    if (mask & ~kAllEventMasks) badValue(mask);
    WindowPtr focusStop = nullptr;
    WindowPtr dest = sendEventDestination(o(q.destination), focusStop);
    if (!dest) return;

    EventBytes sent;
    std::memcpy(sent.data(), q.event, sent.size());
    sent[0] |= 0x80;  // the sent flag
    // Kept in the server's order; swapped again for each receiver.
    if (o.swapped()) swapEvent(sent);
    // Works on a copy for each receiver, so swapping for one client does not disturb the bytes the
    // next one gets.
    auto build = [&](const ByteOrder &bo) {
        EventBytes e = sent;
        if (bo.swapped()) swapEvent(e);
        return e;
    };
    // An empty mask selects nobody, so the client is found from the upper bits of the window's id.
    // Client part 0 stands for no client, and the event is then dropped.
    if (mask == 0) {
        // To the client that made the window, if it is still there.
        const int creator = static_cast<int>(dest->drawable.id >> kClientIdBits);
        if (Client *owner = creator ? xserver().client(creator) : nullptr) deliverToClient(*owner, build);
        return;
    }
    // Climbing starts only if no client selects a bit of the mask on the destination itself; if no
    // ancestor qualifies either, the event is dropped.
    if (q.propagate && !(windowState(dest).allMasks() & mask)) {
        dest = propagationTarget(dest, mask, focusStop);
        if (!dest) return;
    }
    deliverToSelectors(dest, mask, build);
}

constexpr RequestEntry kRequests[] = {
    {XCB_SET_SELECTION_OWNER, "SetSelectionOwner", setSelectionOwner},
    {XCB_GET_SELECTION_OWNER, "GetSelectionOwner", getSelectionOwner},
    {XCB_CONVERT_SELECTION, "ConvertSelection", convertSelection},
    {XCB_SEND_EVENT, "SendEvent", sendEvent},
};

}  // namespace

std::span<const RequestEntry> selectionRequests() { return kRequests; }

void prepareSelectionFamily() {
    static bool registered = false;
    if (registered) return;
    // The owner going ends its selections; their last-change time stays.
    xserver().onClientGone([](Client &c) {
        // Clears in place instead of erasing, as erasing would lose the time that later requests
        // are compared with.
        for (auto &[atom, s] : selections())
            if (s.client == c.index()) {
                s.window = 0;
                s.client = 0;
            }
    });
    // A reset, by contrast, drops the times as well.
    xserver().onReset([] { selections().clear(); });
    registered = true;
}

}  // namespace em8::dispatch
