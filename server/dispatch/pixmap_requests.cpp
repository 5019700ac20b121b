// The pixmap requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> pixmapRequests() { return {}; }

}  // namespace em8::dispatch
