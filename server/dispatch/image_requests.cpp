// The image requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> imageRequests() { return {}; }

}  // namespace em8::dispatch
