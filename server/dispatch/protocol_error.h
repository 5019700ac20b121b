// Protocol errors.  A request handler throws one; the dispatcher sends it
// to the client with the request's opcodes and sequence number and goes on
// with the next request.
#pragma once

#include <cstdint>

#include <xcb/xproto.h>

namespace em8::dispatch {

struct ProtocolError {
    uint8_t code;        // XCB_REQUEST, XCB_VALUE, XCB_WINDOW, ...
    uint32_t value = 0;  // the bad resource id, value or atom
};

[[noreturn]] inline void fail(uint8_t code, uint32_t value = 0) { throw ProtocolError{code, value}; }

[[noreturn]] inline void badValue(uint32_t v) { fail(XCB_VALUE, v); }
[[noreturn]] inline void badMatch() { fail(XCB_MATCH); }
[[noreturn]] inline void badLength() { fail(XCB_LENGTH); }
[[noreturn]] inline void badAlloc() { fail(XCB_ALLOC); }
[[noreturn]] inline void badAccess() { fail(XCB_ACCESS); }
[[noreturn]] inline void badIDChoice(uint32_t id) { fail(XCB_ID_CHOICE, id); }
[[noreturn]] inline void badImplementation() { fail(XCB_IMPLEMENTATION); }

// Checks a value against an inclusive range.
inline uint32_t checkRange(uint32_t v, uint32_t lo, uint32_t hi) {
    if (v < lo || v > hi) badValue(v);
    return v;
}

}  // namespace em8::dispatch
