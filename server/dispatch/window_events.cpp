/*
 * Builds the events that announce window changes and hands each to a delivery helper as a
 * callback, so the bytes are made in the order the receiver wants. VisibilityNotify takes a longer
 * path: followVisibility stores a window with its present state, the clip change handler queues
 * followed windows as a change reaches them, and the end of a TreeChange drains the queue and
 * compares states. The map and the queue are statics that hold bare window pointers, so
 * forgetWindowEvents has to run before a followed window is freed. The count of tree changes is
 * kept here as well.
 */
#include "dispatch/window_events.h"

#include <xcb/xproto.h>

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "clip_changes.h"
#include "dispatch/window_state.h"
#include "dispatch/xserver.h"
#include "server.h"

namespace em8::dispatch {
namespace {

// Null becomes 0, None on the wire, which sendConfigureNotify needs for a window with nothing
// below it.
uint32_t idOf(WindowPtr pWin) { return pWin ? pWin->drawable.id : 0; }

// The outer corner relative to the parent's inside.
int16_t outerX(WindowPtr pWin) { return static_cast<int16_t>(pWin->origin.x - pWin->borderWidth); }
int16_t outerY(WindowPtr pWin) { return static_cast<int16_t>(pWin->origin.y - pWin->borderWidth); }

uint8_t overrideOf(WindowPtr pWin) { return windowState(pWin).overrideRedirect ? 1 : 0; }

// The geometry fields CreateNotify and ConfigureNotify share.
template <class E>
void putGeometry(E &e, WindowPtr pWin, const ByteOrder &o) {
    e.window = o(idOf(pWin));
    e.x = o(outerX(pWin));
    e.y = o(outerY(pWin));
    e.width = o(pWin->drawable.width);
    e.height = o(pWin->drawable.height);
    e.border_width = o(pWin->borderWidth);
    e.override_redirect = overrideOf(pWin);
}

// Windows someone follows the visibility of, with the state last reported.
std::unordered_map<WindowPtr, server::Visibility> &followed() {
    static std::unordered_map<WindowPtr, server::Visibility> f;
    return f;
}

// Followed windows a tree change reached, in the order it reached them.
std::vector<WindowPtr> &reachedFollowed() {
    static std::vector<WindowPtr> r;
    return r;
}

// Only records the window. States are compared once the change has ended, so one that comes and
// goes within a change sends nothing, and a window reached twice is queued twice.
void noteReached(WindowPtr pWin) {
    if (followed().count(pWin)) reachedFollowed().push_back(pWin);
}

void reportVisibility(WindowPtr pWin, server::Visibility &last) {
    const server::Visibility now = server::WindowVisibility(pWin);
    // NotViewable sends no event but is still stored in last. A window that goes from state A to
    // NotViewable and back to A in separate changes is therefore reported again on its return.
    if (now != last && now != server::Visibility::NotViewable) {
        deliverToSelectors(pWin, XCB_EVENT_MASK_VISIBILITY_CHANGE, [&](const ByteOrder &o) {
            xcb_visibility_notify_event_t e{};
            e.response_type = XCB_VISIBILITY_NOTIFY;
            e.window = o(pWin->drawable.id);
            // The enumerators go out as they are, so their numbers have to match the protocol's
            // visibility states.
            e.state = static_cast<uint8_t>(now);
            return eventBytes(e);
        });
    }
    last = now;
}

// Only the windows the change reached can have changed, in the order the
// clip lists were computed (a window before its children, siblings from
// the top).
void reportVisibility() {
    // Swapping in an empty queue means windows queued during delivery wait for the next report and
    // cannot invalidate the loop below.
    std::vector<WindowPtr> reached = std::exchange(reachedFollowed(), {});
    // Windows nobody selects VisibilityChange on any longer are dropped here, not when the
    // selection ends. This reads the state of each followed window, so none may be gone already.
    std::erase_if(followed(), [](const auto &f) {
        return !(windowState(f.first).allMasks() & XCB_EVENT_MASK_VISIBILITY_CHANGE);
    });
    std::unordered_set<WindowPtr> seen;
    for (WindowPtr pWin : reached) {
        auto it = followed().find(pWin);
        if (it != followed().end() && seen.insert(pWin).second) reportVisibility(pWin, it->second);
    }
}

}  // namespace

Client *redirectingClient(WindowPtr pWin, uint32_t mask, const Client *requester) {
    for (const EventSelection &s : windowState(pWin).selections) {
        if (!(s.mask & mask)) continue;
        Client *c = xserver().client(s.client);
        // The search stops at the first match even if that is the requester. Null then lets its
        // own change go ahead instead of sending it a request event.
        return c == requester ? nullptr : c;
    }
    return nullptr;
}

void sendCreateNotify(WindowPtr pWin) {
    WindowPtr parent = pWin->parent;
    deliverToSelectors(parent, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, [&](const ByteOrder &o) {
        xcb_create_notify_event_t e{};
        e.response_type = XCB_CREATE_NOTIFY;
        e.parent = o(idOf(parent));
        putGeometry(e, pWin, o);
        return eventBytes(e);
    });
}

void sendMapNotify(WindowPtr pWin) {
    // event is the window the receiver selected on, the window itself or its parent, so it comes
    // from the delivery helper and not from pWin.
    deliverStructureEvent(pWin, [&](const ByteOrder &o, uint32_t event) {
        xcb_map_notify_event_t e{};
        e.response_type = XCB_MAP_NOTIFY;
        e.event = o(event);
        e.window = o(idOf(pWin));
        e.override_redirect = overrideOf(pWin);
        return eventBytes(e);
    });
}

void sendUnmapNotify(WindowPtr pWin, bool fromConfigure) {
    deliverStructureEvent(pWin, [&](const ByteOrder &o, uint32_t event) {
        xcb_unmap_notify_event_t e{};
        e.response_type = XCB_UNMAP_NOTIFY;
        e.event = o(event);
        e.window = o(idOf(pWin));
        e.from_configure = fromConfigure ? 1 : 0;
        return eventBytes(e);
    });
}

void sendDestroyNotify(WindowPtr pWin) {
    // Reads pWin, so it has to be called while the window still exists.
    deliverStructureEvent(pWin, [&](const ByteOrder &o, uint32_t event) {
        xcb_destroy_notify_event_t e{};
        e.response_type = XCB_DESTROY_NOTIFY;
        e.event = o(event);
        e.window = o(idOf(pWin));
        return eventBytes(e);
    });
}

void sendConfigureNotify(WindowPtr pWin) {
    deliverStructureEvent(pWin, [&](const ByteOrder &o, uint32_t event) {
        xcb_configure_notify_event_t e{};
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = o(event);
        e.above_sibling = o(idOf(pWin->nextSib));  // the sibling directly below
        putGeometry(e, pWin, o);
        return eventBytes(e);
    });
}

void sendGravityNotify(WindowPtr pWin) {
    deliverStructureEvent(pWin, [&](const ByteOrder &o, uint32_t event) {
        xcb_gravity_notify_event_t e{};
        e.response_type = XCB_GRAVITY_NOTIFY;
        e.event = o(event);
        e.window = o(idOf(pWin));
        e.x = o(outerX(pWin));
        e.y = o(outerY(pWin));
        return eventBytes(e);
    });
}

void sendCirculateNotify(WindowPtr pWin, uint8_t place) {
    deliverStructureEvent(pWin, [&](const ByteOrder &o, uint32_t event) {
        xcb_circulate_notify_event_t e{};
        e.response_type = XCB_CIRCULATE_NOTIFY;
        e.event = o(event);
        e.window = o(idOf(pWin));
        e.place = place;
        return eventBytes(e);
    });
}

void sendReparentNotify(WindowPtr pWin, WindowPtr oldParent) {
    // One builder serves three deliveries. pWin->parent has to be the new parent by now, as it
    // fills the parent field and is also one of the windows delivered to.
    auto build = [&](const ByteOrder &o, uint32_t event) {
        xcb_reparent_notify_event_t e{};
        e.response_type = XCB_REPARENT_NOTIFY;
        e.event = o(event);
        e.window = o(idOf(pWin));
        e.parent = o(idOf(pWin->parent));
        e.x = o(outerX(pWin));
        e.y = o(outerY(pWin));
        e.override_redirect = overrideOf(pWin);
        return eventBytes(e);
    };
    deliverToSelectors(pWin, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       [&](const ByteOrder &o) { return build(o, idOf(pWin)); });
    for (WindowPtr parent : {oldParent, pWin->parent})
        deliverToSelectors(parent, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           [&](const ByteOrder &o) { return build(o, idOf(parent)); });
}

void sendColormapNotify(WindowPtr pWin, uint32_t colormap, bool isNew, bool installed) {
    deliverToSelectors(pWin, XCB_EVENT_MASK_COLOR_MAP_CHANGE, [&](const ByteOrder &o) {
        xcb_colormap_notify_event_t e{};
        e.response_type = XCB_COLORMAP_NOTIFY;
        e.window = o(idOf(pWin));
        e.colormap = o(colormap);
        e._new = isNew ? 1 : 0;
        e.state = installed ? XCB_COLORMAP_STATE_INSTALLED : XCB_COLORMAP_STATE_UNINSTALLED;
        return eventBytes(e);
    });
}

void sendMapRequest(Client &to, WindowPtr pWin) {
    deliverToClient(to, [&](const ByteOrder &o) {
        xcb_map_request_event_t e{};
        e.response_type = XCB_MAP_REQUEST;
        e.parent = o(idOf(pWin->parent));
        e.window = o(idOf(pWin));
        return eventBytes(e);
    });
}

void sendCirculateRequest(Client &to, WindowPtr pWin, uint8_t place) {
    deliverToClient(to, [&](const ByteOrder &o) {
        xcb_circulate_request_event_t e{};
        e.response_type = XCB_CIRCULATE_REQUEST;
        e.event = o(idOf(pWin->parent));
        e.window = o(idOf(pWin));
        e.place = place;
        return eventBytes(e);
    });
}

void sendResizeRequest(Client &to, WindowPtr pWin, uint16_t width, uint16_t height) {
    deliverToClient(to, [&](const ByteOrder &o) {
        xcb_resize_request_event_t e{};
        e.response_type = XCB_RESIZE_REQUEST;
        e.window = o(idOf(pWin));
        e.width = o(width);
        e.height = o(height);
        return eventBytes(e);
    });
}

void sendConfigureRequest(Client &to, WindowPtr pWin, const ConfigureRequestFields &f) {
    deliverToClient(to, [&](const ByteOrder &o) {
        xcb_configure_request_event_t e{};
        e.response_type = XCB_CONFIGURE_REQUEST;
        e.stack_mode = f.stackMode;
        e.parent = o(idOf(pWin->parent));
        e.window = o(idOf(pWin));
        e.sibling = o(f.sibling);
        e.x = o(f.x);
        e.y = o(f.y);
        e.width = o(f.width);
        e.height = o(f.height);
        e.border_width = o(f.borderWidth);
        // Tells the receiver which fields the request named. The others are sent too, so the
        // caller has to fill them all.
        e.value_mask = o(f.valueMask);
        return eventBytes(e);
    });
}

void followVisibility(WindowPtr pWin) {
    if (pWin->drawable.c_class == InputOnly) return;  // never reported for InputOnly windows
    // The handler is set again each time the map has run empty, and nothing here unsets it;
    // noteReached ignores windows that are not followed.
    if (followed().empty()) server::SetClipChangeHandler(noteReached);
    // try_emplace keeps the entry of a window already followed, so another client's selection does
    // not overwrite the state last reported.
    followed().try_emplace(pWin, server::WindowVisibility(pWin));
}

namespace {
uint64_t treeChanges = 0;
}
uint64_t windowTreeChanges() { return treeChanges; }
void noteWindowTreeChanged() { ++treeChanges; }

// The body runs before the member hold_ is destroyed, which is what puts VisibilityNotify ahead of
// the held exposures.
TreeChange::~TreeChange() {
    noteWindowTreeChanged();
    reportVisibility();
}

// Both have to let go: a pointer left in the map would be read by the next reportVisibility, and
// std::erase removes repeats from the queue as well.
void forgetWindowEvents(WindowPtr pWin) {
    followed().erase(pWin);
    std::erase(reachedFollowed(), pWin);
}
void forgetAllWindowEvents() {
    followed().clear();
    reachedFollowed().clear();
}

}  // namespace em8::dispatch
