// The window requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> windowRequests() { return {}; }

}  // namespace em8::dispatch
