// Scratch arrays for clipped span lists: stack storage for the common case,
// host heap for the rare list that clips into many pieces.
#include "translate/checked_size.h"
#include "translate/translate.h"

SpanScratch::SpanScratch(int n, int m) {
    if (n <= 0 || m <= 0) {
        // Nothing can come out of clipping: an empty, usable scratch.
        points_ = stackPoints_;
        widths_ = stackWidths_;
        return;
    }
    long long count = 0;
    if (__builtin_mul_overflow(static_cast<long long>(n), static_cast<long long>(m), &count))
        return;
    if (count <= kStackEntries) {
        points_ = stackPoints_;
        widths_ = stackWidths_;
        entries_ = static_cast<std::size_t>(count);
        return;
    }
    // One block: the widths first (int alignment), then the points.
    unsigned long bytes = 0;
    if (!checkedByteSize(count, sizeof(int) + sizeof(DDXPointRec), bytes)) return;
    static_assert(sizeof(int) % alignof(DDXPointRec) == 0);
    heap_ = Xalloc(bytes);
    if (heap_ == nullptr) return;
    auto *block = static_cast<unsigned char *>(heap_);
    widths_ = reinterpret_cast<int *>(block);
    points_ = reinterpret_cast<DDXPointPtr>(block + static_cast<std::size_t>(count) * sizeof(int));
    entries_ = static_cast<std::size_t>(count);
}

SpanScratch::~SpanScratch() {
    if (heap_ != nullptr) Xfree(heap_);
}
