// The gc requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> gcRequests() { return {}; }

}  // namespace em8::dispatch
