// The server's table of atoms: the protocol's 68 predefined ones, then
// those interned since, for the life of a server generation.  Nothing here
// throws: failures come back as values the protocol side turns into errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace em8::server {

using Atom = uint32_t;  // 0 is None

// The last predefined atom (WM_TRANSIENT_FOR).
constexpr Atom kLastPredefinedAtom = 68;
// Bounds on what interning may make the server hold.
constexpr size_t kMaxAtoms = 1u << 18;
constexpr size_t kMaxAtomNameBytes = 32u << 20;  // all names together

// The atom of the name, made when it is new; 0 when the table is full.
Atom InternAtom(std::string_view name);
// The atom of the name if it exists, else 0.
Atom FindAtom(std::string_view name);
// The name of an atom; nullopt for None or an atom that does not exist.
// The view lives as long as the atom.
std::optional<std::string_view> NameOfAtom(Atom atom);
bool ValidAtom(Atom atom);
// Back to the predefined atoms only (a server reset).
void ResetAtoms();

}  // namespace em8::server
