// Which XKEYBOARD events each client selected (SelectEvents), and their
// delivery: every XKB event has the extension's one event code, its kind
// in byte 1, and goes to the clients whose details for that kind meet the
// event's.
#pragma once

#include <cstdint>

#include "dispatch/client.h"
#include "dispatch/events.h"
#include "dispatch/request.h"

namespace em8::dispatch {

// The device id of the core keyboard, as clients see it in replies.
constexpr uint8_t kXkbKeyboardId = 3;
// A device spec: the core keyboard (UseCoreKbd or its id), else the
// extension's Keyboard error.
void checkXkbKeyboard(uint16_t deviceSpec);

// A request of fixed size about the keyboard: its structure, checked for
// its length and its device spec.
template <class Q>
Q xkbKeyboardRequest(const Request &r) {
    auto q = r.fixed<Q>();
    r.requireSize(sizeof q);
    checkXkbKeyboard(r.order()(q.deviceSpec));
    return q;
}

void xkbSelectEvents(Client &client, const Request &request);

// Sends the event of that kind to every client whose details for it
// intersect details; the builder fills everything but the sequence number.
void sendXkbEvent(uint8_t xkbType, uint32_t details, const EventBuilder &build);

void forgetXkbSelections(int client);
void resetXkbSelections();

}  // namespace em8::dispatch
