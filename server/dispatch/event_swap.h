// Swapping a core event between byte orders field by field, as SendEvent
// needs when sender and receiver differ: which bytes of each event type
// are 16- and 32-bit values, from xcb's event structures.
#pragma once

#include <cstdint>

#include "dispatch/events.h"

namespace em8::dispatch {

// True for the codes of core events (KeyPress ... MappingNotify).
bool isCoreEvent(uint8_t code);
// Swaps the multi-byte fields of a core event (its code without the sent
// flag); the same call both ways.
void swapEvent(EventBytes &event);

}  // namespace em8::dispatch
