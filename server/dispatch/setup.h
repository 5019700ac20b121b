// The connection set-up: the client's byte order, protocol version and
// authorisation, answered with the server's description (formats, screens,
// depths, visuals) or a refusal.
#pragma once

#include "dispatch/client.h"
#include "os/authority.h"

namespace em8::dispatch {

enum class SetupResult { NeedMore, Accepted, Refused };

// Consumes the set-up request once it is complete and answers it.
SetupResult handleSetup(Client &client, const os::Authority &authority);

}  // namespace em8::dispatch
