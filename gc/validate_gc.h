// Module-private marks of GC validation.
#pragma once

// plainOpsType of a GC that carries the module's operations but could not
// be given its own copy of the vector: it draws through the shared
// em8to24Ops meanwhile, and its next validation against a window starts
// over with every component, as on a return from the plain state, so that
// the copy is tried again.  Any negative value means the same.
inline constexpr int kPrivateOpsPending = -1;
