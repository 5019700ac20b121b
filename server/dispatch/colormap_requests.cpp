// The colormap requests.
#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> colormapRequests() { return {}; }

}  // namespace em8::dispatch
