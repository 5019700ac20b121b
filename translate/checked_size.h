// Overflow-checked byte counts for the module's allocations, in the size
// type Xalloc takes.
#pragma once

#include <cstddef>

// Sets bytes to count × elementSize and returns true when count is not
// negative and the product fits in an unsigned long; false otherwise.
inline bool checkedByteSize(long long count, std::size_t elementSize, unsigned long &bytes) {
    if (count < 0) return false;
    return !__builtin_mul_overflow(static_cast<unsigned long long>(count), elementSize, &bytes);
}
