// The XTEST extension: clients (xdotool, test drivers) make the server
// act as if the keyboard and pointer had done something.
#pragma once

#include <cstdint>

#include "dispatch/client.h"
#include "dispatch/request.h"

namespace em8::dispatch {

constexpr uint8_t kXTestOpcode = 132;

// Every XTEST request; the minor opcode is the header's data byte.
void xtestRequest(Client &client, const Request &request);

}  // namespace em8::dispatch
