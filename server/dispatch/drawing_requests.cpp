// The drawing requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> drawingRequests() { return {}; }

}  // namespace em8::dispatch
