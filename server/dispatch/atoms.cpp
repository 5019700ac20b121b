// The protocol side's names for the server's one atom table (server/atoms.h):
// font properties and InternAtom must agree on every atom's number.
#include "dispatch/atoms.h"

#include "server.h"

namespace em8::dispatch {

uint32_t internAtom(std::string_view name) { return server::InternAtom(name); }

std::optional<uint32_t> findAtom(std::string_view name) {
    if (server::Atom a = server::FindAtom(name)) return a;
    return std::nullopt;
}

std::optional<std::string> atomName(uint32_t atom) {
    if (auto name = server::NameOfAtom(atom)) return std::string(*name);
    return std::nullopt;
}

}  // namespace em8::dispatch
