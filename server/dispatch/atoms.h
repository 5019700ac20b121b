// The server's atoms: the protocol's predefined ones (1-68) and those
// interned since, for the life of the server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace em8::dispatch {

// The atom of the name, made when it is new.
uint32_t internAtom(std::string_view name);
// The atom of the name if it exists (InternAtom with only-if-exists).
std::optional<uint32_t> findAtom(std::string_view name);
// The name of an atom; null for an atom that does not exist.
std::optional<std::string> atomName(uint32_t atom);

}  // namespace em8::dispatch
