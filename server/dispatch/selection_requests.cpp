// The selection requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> selectionRequests() { return {}; }

}  // namespace em8::dispatch
