// The font requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> fontRequests() { return {}; }

}  // namespace em8::dispatch
