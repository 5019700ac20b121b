// The cursor requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> cursorRequests() { return {}; }

}  // namespace em8::dispatch
