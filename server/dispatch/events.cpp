/*
 * Builds each event anew for every client it goes to, in that client's byte order. Structure
 * events and exposures both pass through deliverToSelectors, which picks the clients by mask and
 * hands each to deliverToClient. While holdDepth is above zero, exposures are stored in one shared
 * list instead, and the end of the outermost ExposureHold sends them in the order they came.
 */
#include "dispatch/events.h"

#include <xcb/xproto.h>

#include <span>
#include <vector>

#include "dispatch/window_state.h"
#include "dispatch/xserver.h"

namespace em8::dispatch {

void deliverToClient(Client &client, const EventBuilder &build) {
    if (client.gone() || !client.running()) return;
    EventBytes e = build(client.order());
    client.sendEvent(e);
}

int deliverToSelectors(WindowPtr pWin, uint32_t mask, const EventBuilder &build) {
    int n = 0;
    // A copy: a handler never runs here, but a client may be dropped.
    const auto selections = windowState(pWin).selections;
    for (const auto &s : selections) {
        if (!(s.mask & mask)) continue;
        if (Client *c = xserver().client(s.client)) {
            deliverToClient(*c, build);
            ++n;
        }
    }
    return n;
}

// A client that selected both masks on the two windows gets the event twice, once with each id. A
// root window has no parent and is reported on itself only.
void deliverStructureEvent(WindowPtr pWin,
                           const std::function<EventBytes(const ByteOrder &, uint32_t)> &build) {
    const uint32_t self = pWin->drawable.id;
    deliverToSelectors(pWin, XCB_EVENT_MASK_STRUCTURE_NOTIFY, [&](const ByteOrder &o) { return build(o, self); });
    if (WindowPtr parent = pWin->parent) {
        const uint32_t pid = parent->drawable.id;
        deliverToSelectors(parent, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           [&](const ByteOrder &o) { return build(o, pid); });
    }
}

namespace {

// The boxes are copied, since the caller's region may be gone by the time the hold ends; the
// window is only pointed to.
struct HeldExposure {
    WindowPtr pWin;
    std::vector<BoxRec> boxes;  // screen coordinates
};

int holdDepth = 0;
std::vector<HeldExposure> &held() {
    static std::vector<HeldExposure> h;
    return h;
}

void deliverExposures(WindowPtr pWin, std::span<const BoxRec> boxes) {
    const size_t n = boxes.size();
    const uint32_t id = pWin->drawable.id;
    for (size_t i = 0; i < n; ++i) {
        const BoxRec &b = boxes[i];
        deliverToSelectors(pWin, XCB_EVENT_MASK_EXPOSURE, [&](const ByteOrder &o) {
            xcb_expose_event_t e{};
            e.response_type = XCB_EXPOSE;
            e.window = o(id);
            // Boxes become window-relative here, at delivery: x1 = 110 in a window at 100 is sent
            // as 10.
            e.x = o(static_cast<uint16_t>(b.x1 - pWin->drawable.x));
            e.y = o(static_cast<uint16_t>(b.y1 - pWin->drawable.y));
            e.width = o(static_cast<uint16_t>(b.x2 - b.x1));
            e.height = o(static_cast<uint16_t>(b.y2 - b.y1));
            e.count = o(static_cast<uint16_t>(n - 1 - i));
            return eventBytes(e);
        });
    }
}

}  // namespace

void sendExposures(WindowPtr pWin, const RegionRec &region) {
    if (!(windowState(pWin).allMasks() & XCB_EVENT_MASK_EXPOSURE)) return;
    // Null data means a single rectangle kept in the extents, so only data with no rectangles is
    // empty.
    if (region.data && region.data->numRects == 0) return;
    const BoxRec *boxes = REGION_RECTS(const_cast<RegionRec *>(&region));
    std::span<const BoxRec> list(boxes, static_cast<size_t>(REGION_NUM_RECTS(&region)));
    if (holdDepth > 0) held().push_back({pWin, {list.begin(), list.end()}});
    else deliverExposures(pWin, list);
}

ExposureHold::ExposureHold() { ++holdDepth; }

ExposureHold::~ExposureHold() {
    if (--holdDepth > 0) return;
    std::vector<HeldExposure> pending;
    // Empties the shared list before sending, so the loop walks a vector nothing else can change.
    pending.swap(held());
    for (const HeldExposure &h : pending) deliverExposures(h.pWin, h.boxes);
}

}  // namespace em8::dispatch
