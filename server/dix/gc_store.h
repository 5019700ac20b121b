// Server-internal side of GCs: the registry of live GCs that a server
// reset frees.
#pragma once

namespace em8::server {

void freeAllGCs();

}  // namespace em8::server
