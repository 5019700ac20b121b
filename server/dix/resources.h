// Server-internal side of the resource table.
#pragma once

namespace em8::server {

// Forgets every resource (server reset); ids keep counting up.
void resetResources();

}  // namespace em8::server
