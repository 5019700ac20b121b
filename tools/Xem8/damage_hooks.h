// The screen's window painting and backing-store restores, as the module's
// hooks do them, and the window contents that moves copy, with what they
// drew recorded as damage for the batched translation (dispatch/damage.h).
#pragma once

#include "host/services.h"

namespace xem8 {

// Wraps the hooks that the module was wired into; call after wireModule.
void recordHookDamage(ScreenPtr pScreen);

}  // namespace xem8
