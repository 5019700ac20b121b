// The text requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> textRequests() { return {}; }

}  // namespace em8::dispatch
