// The property requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> propertyRequests() { return {}; }

}  // namespace em8::dispatch
