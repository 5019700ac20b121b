// Which handler serves which request.  Each request family (windows, GCs,
// drawing, ...) lists its handlers in its own file; the table gathers them
// by opcode, and extensions by name and major opcode.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dispatch/client.h"
#include "dispatch/request.h"

namespace em8::dispatch {

using RequestHandler = void (*)(Client &client, const Request &request);

struct RequestEntry {
    uint8_t opcode;
    std::string_view name;
    RequestHandler handler;
};

// An extension: its requests share the major opcode, the minor opcode is
// the header's data byte.
struct ExtensionEntry {
    std::string_view name;
    uint8_t majorOpcode;
    uint8_t firstEvent;  // 0: no events
    uint8_t firstError;  // 0: no errors
    RequestHandler handler;
};

// The families; each is defined in <family>_requests.cpp.
std::span<const RequestEntry> windowRequests();
std::span<const RequestEntry> propertyRequests();
std::span<const RequestEntry> selectionRequests();
std::span<const RequestEntry> inputRequests();
std::span<const RequestEntry> gcRequests();
std::span<const RequestEntry> pixmapRequests();
std::span<const RequestEntry> drawingRequests();
std::span<const RequestEntry> imageRequests();
std::span<const RequestEntry> textRequests();
std::span<const RequestEntry> fontRequests();
std::span<const RequestEntry> colormapRequests();
std::span<const RequestEntry> cursorRequests();
std::span<const RequestEntry> serverRequests();
std::span<const ExtensionEntry> extensions();

// The handler of a core opcode, or null: BadRequest.
const RequestEntry *findRequest(uint8_t opcode);
const ExtensionEntry *findExtension(std::string_view name);
const ExtensionEntry *findExtension(uint8_t majorOpcode);

}  // namespace em8::dispatch
