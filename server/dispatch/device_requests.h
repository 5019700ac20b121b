// The device requests (mappings, controls, bell, QueryKeymap): part of the
// input family, which lists them with its own.
#pragma once

#include <span>

#include "dispatch/request_table.h"

namespace em8::dispatch {

std::span<const RequestEntry> deviceRequests();

}  // namespace em8::dispatch
