// The XKEYBOARD request handlers that live in their own files.
#pragma once

#include "dispatch/client.h"
#include "dispatch/request.h"

namespace em8::dispatch {

void xkbGetMap(Client &client, const Request &request);
void xkbGetNames(Client &client, const Request &request);

}  // namespace em8::dispatch
