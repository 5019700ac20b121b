// The XKEYBOARD keyboard state: the modifiers of the keys down, latched
// and locked (kept in the core keyboard's record, so that core events
// report them too), the group (always the first: the map has one), the
// pointer's buttons; StateNotify for every change.
#pragma once

#include <cstdint>

#include "dispatch/client.h"
#include "dispatch/request.h"

namespace em8::dispatch {

void xkbGetState(Client &client, const Request &request);
void xkbLatchLockState(Client &client, const Request &request);

// What the indicators show: Caps Lock (bit 0), Num Lock (bit 1).
uint32_t xkbIndicatorState();
void resetXkbState();

}  // namespace em8::dispatch
