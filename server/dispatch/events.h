// Building events and delivering them to the clients that asked for them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "dispatch/byte_order.h"
#include "dispatch/client.h"
#include "host/services.h"

namespace em8::dispatch {

using EventBytes = std::array<uint8_t, 32>;
// Makes an event in one client's byte order.
using EventBuilder = std::function<EventBytes(const ByteOrder &)>;

template <class E>
EventBytes eventBytes(const E &e) {
    static_assert(std::is_trivially_copyable_v<E> && sizeof(E) <= 32);
    EventBytes b{};
    std::memcpy(b.data(), &e, sizeof e);
    return b;
}

// Sends the event to every client that selected any bit of mask on the
// window.  Returns how many got it.
int deliverToSelectors(WindowPtr pWin, uint32_t mask, const EventBuilder &build);
void deliverToClient(Client &client, const EventBuilder &build);

// StructureNotify on the window and SubstructureNotify on its parent: the
// event's "event" field (bytes 4-7) names the window it is reported on.
void deliverStructureEvent(WindowPtr pWin, const std::function<EventBytes(const ByteOrder &, uint32_t eventWindow)> &build);

// Expose events for a region in screen coordinates, one per rectangle with
// the count of those that follow.
void sendExposures(WindowPtr pWin, const RegionRec &region);

// While one is alive, Expose events wait: a request that changes the tree
// sends its structure events (MapNotify, ConfigureNotify, ...) first, as
// the protocol orders them, and the exposures when the hold ends.  No
// window may be destroyed while held.
class ExposureHold {
public:
    ExposureHold();
    ~ExposureHold();
    ExposureHold(const ExposureHold &) = delete;
    ExposureHold &operator=(const ExposureHold &) = delete;
};

}  // namespace em8::dispatch
