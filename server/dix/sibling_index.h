// Each parent's children in stacking order with their border boxes packed
// side by side, so that the walk of a tree change finds the next sibling
// whose box meets its area by testing eight boxes at a time, instead of
// following the links of every sibling it passes (under a flat stack of
// thousands of windows a change passes hundreds).
//
// The stacking links and computeGeometry keep every index up to date: a
// child's box here is always its borderSize's extents.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/services.h"

namespace em8::server::dix {

class SiblingIndex {
public:
    using Slot = std::uint32_t;
    // Eight 16-bit lanes (the compiler's vector extension: SSE2 on x86-64).
    using Lanes = std::int16_t __attribute__((vector_size(16)));

    // The parent's index; null when it has no children.
    static const SiblingIndex *of(WindowPtr parent);

    // pWin was just linked into its parent's stack.
    static void linked(WindowPtr pWin);
    // pWin was just unlinked from parent's stack.
    static void unlinked(WindowPtr pWin, WindowPtr parent);
    // pWin's borderSize was just set.
    static void moved(WindowPtr pWin);

    // Slots go down the stack: a lower sibling has a higher slot.  Free
    // slots hold no window.
    Slot begin() const { return begin_; }
    Slot end() const { return end_; }
    WindowPtr at(Slot s) const { return windows_[s]; }
    std::optional<Slot> slotOf(WindowPtr child) const;

    // The slots whose boxes meet one box (share a pixel with it, as far as
    // their edges tell), found down the stack; valid while the stack and
    // its boxes stay as they are.
    class Search {
    public:
        Search(const SiblingIndex &index, const BoxRec &box)
            : x1_(index.x1_.data()), y1_(index.y1_.data()), x2_(index.x2_.data()), y2_(index.y2_.data()),
              bx1_(Lanes{} + box.x1), by1_(Lanes{} + box.y1), bx2_(Lanes{} + box.x2), by2_(Lanes{} + box.y2) {}
        // The first slot in [from, limit) whose box meets the box, or
        // limit.  limit <= end().
        Slot next(Slot from, Slot limit) const {
            // Free slots fill every group of eight to the end of the
            // storage; of the first group, the lanes from `from` on.
            Slot g = from / 8 * 8;
            if (g >= limit) return limit;
            unsigned bits = laneBits(meetsAt(g)) & (~0u << (2 * (from % 8)));
            while (!bits) {
                g += 8;
                if (g >= limit) return limit;
                bits = laneBits(meetsAt(g));
            }
            return std::min<Slot>(g + static_cast<Slot>(std::countr_zero(bits)) / 2, limit);
        }

    private:
        // Slots g to g + 7 (g a multiple of eight: aligned, as the storage
        // is).
        Lanes meetsAt(Slot g) const {
            return (load(x1_, g) < bx2_) & (bx1_ < load(x2_, g)) & (load(y1_, g) < by2_) & (by1_ < load(y2_, g));
        }
        static Lanes load(const std::int16_t *v, Slot g) {
            Lanes l;
            std::memcpy(&l, __builtin_assume_aligned(v + g, 16), sizeof l);
            return l;
        }
        // Two bits a lane, lane 0 lowest.
        static unsigned laneBits(Lanes m) {
#if defined(__SSE2__)
            return static_cast<unsigned>(_mm_movemask_epi8(std::bit_cast<__m128i>(m)));
#else
            unsigned bits = 0;
            for (unsigned lane = 0; lane < 8; ++lane)
                if (m[lane]) bits |= 3u << (2 * lane);
            return bits;
#endif
        }
        const std::int16_t *x1_, *y1_, *x2_, *y2_;
        Lanes bx1_, by1_, bx2_, by2_;
    };
    Slot nextMeeting(Slot from, Slot limit, const BoxRec &box) const { return Search(*this, box).next(from, limit); }

    // Bookkeeping of the registry's (public for its container).
    explicit SiblingIndex(WindowPtr parent) : parent_(parent) {}

private:
    void place(Slot s, WindowPtr pWin);
    void move(Slot from, Slot to);
    // Slots [from, to) one up, or one down; the slot left is free.
    void shiftUp(Slot from, Slot to);
    void shiftDown(Slot from, Slot to);
    void clear(Slot s);
    // Lays the parent's children out afresh, with room above and below.
    void rebuild();
    void trim();

    WindowPtr parent_;
    // One entry per slot; a free slot's box meets nothing.
    std::vector<std::int16_t> x1_, y1_, x2_, y2_;
    std::vector<WindowPtr> windows_;
    Slot begin_ = 0, end_ = 0;
    std::size_t count_ = 0;  // windows held
};

}  // namespace em8::server::dix
