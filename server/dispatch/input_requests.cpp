// The input requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> inputRequests() { return {}; }

}  // namespace em8::dispatch
