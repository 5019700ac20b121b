// The packed sibling boxes: slots kept in stacking order, with free slots
// above the top and below the bottom so that the usual changes (a window
// created or raised on top, lowered to the bottom, taken out) move nothing;
// a window put between two others moves the shorter side by one slot, and
// when there is no room left the stack is laid out afresh.
#include "dix/sibling_index.h"

#include <algorithm>
#include <unordered_map>

namespace em8::server::dix {
namespace {

struct Place {
    SiblingIndex *index;
    SiblingIndex::Slot slot;
};

struct Registry {
    std::unordered_map<WindowPtr, SiblingIndex> byParent;
    std::unordered_map<WindowPtr, Place> places;  // of every linked window
};

Registry &registry() {
    static Registry r;
    return r;
}

// A free slot's box: meets no box.
constexpr std::int16_t kNone1 = INT16_MAX, kNone2 = INT16_MIN;

}  // namespace

const SiblingIndex *SiblingIndex::of(WindowPtr parent) {
    const auto &byParent = registry().byParent;
    const auto it = byParent.find(parent);
    return it == byParent.end() ? nullptr : &it->second;
}

std::optional<SiblingIndex::Slot> SiblingIndex::slotOf(WindowPtr child) const {
    const auto &places = registry().places;
    const auto it = places.find(child);
    if (it == places.end() || it->second.index != this) return std::nullopt;
    return it->second.slot;
}

void SiblingIndex::linked(WindowPtr pWin) {
    Registry &r = registry();
    auto [it, fresh] = r.byParent.try_emplace(pWin->parent, pWin->parent);
    SiblingIndex &index = it->second;
    if (fresh) return index.rebuild();
    const auto slot = [&r](WindowPtr w) { return r.places.at(w).slot; };
    const WindowPtr prev = pWin->prevSib, next = pWin->nextSib;
    // Nothing lives above the top or below the bottom.
    std::optional<Slot> s;
    if (!prev && next && slot(next) > 0) s = slot(next) - 1;
    if (prev && !next && slot(prev) + 1 < index.windows_.size()) s = slot(prev) + 1;
    if (prev && next && slot(next) - slot(prev) > 1) s = slot(next) - 1;
    if (prev && next && !s) {
        // Between two neighbours with no free slot (a restack against a
        // sibling): the shorter side moves one slot outwards when it has
        // room, usually the few windows above.
        const Slot p = slot(prev), n = slot(next);
        const bool roomAbove = index.begin_ > 0, roomBelow = index.end_ < index.windows_.size();
        if (roomAbove && (p - index.begin_ <= index.end_ - n || !roomBelow)) {
            index.shiftUp(index.begin_, p + 1);
            s = p;
        } else if (roomBelow) {
            index.shiftDown(n, index.end_);
            s = n;
        }
    }
    if (!s) return index.rebuild();
    index.place(*s, pWin);
    ++index.count_;
    index.begin_ = std::min(index.begin_, *s);
    index.end_ = std::max(index.end_, *s + 1);
}

void SiblingIndex::unlinked(WindowPtr pWin, WindowPtr parent) {
    Registry &r = registry();
    const auto it = r.places.find(pWin);
    if (it == r.places.end()) return;
    SiblingIndex &index = *it->second.index;
    const Slot s = it->second.slot;
    r.places.erase(it);
    index.clear(s);
    if (--index.count_ == 0) {
        r.byParent.erase(parent);
        return;
    }
    index.trim();
    // Free slots within the stack are passed by every scan: not too many.
    if (index.end_ - index.begin_ > 2 * index.count_ + 64) index.rebuild();
}

void SiblingIndex::moved(WindowPtr pWin) {
    auto &places = registry().places;
    const auto it = places.find(pWin);
    if (it != places.end()) it->second.index->place(it->second.slot, pWin);
}

void SiblingIndex::place(Slot s, WindowPtr pWin) {
    const BoxRec &b = pWin->borderSize.extents;
    x1_[s] = b.x1, y1_[s] = b.y1, x2_[s] = b.x2, y2_[s] = b.y2;
    windows_[s] = pWin;
    registry().places.insert_or_assign(pWin, Place{this, s});
}

void SiblingIndex::move(Slot from, Slot to) {
    x1_[to] = x1_[from], y1_[to] = y1_[from], x2_[to] = x2_[from], y2_[to] = y2_[from];
    if ((windows_[to] = windows_[from])) registry().places.at(windows_[to]).slot = to;
}

void SiblingIndex::shiftUp(Slot from, Slot to) {
    for (Slot k = from; k < to; ++k) move(k, k - 1);
    clear(to - 1);
    --begin_;
}

void SiblingIndex::shiftDown(Slot from, Slot to) {
    for (Slot k = to; k > from; --k) move(k - 1, k);
    clear(from);
    ++end_;
}

void SiblingIndex::clear(Slot s) {
    x1_[s] = y1_[s] = kNone1;
    x2_[s] = y2_[s] = kNone2;
    windows_[s] = nullptr;
}

void SiblingIndex::rebuild() {
    // Searches load groups of eight slots aligned.
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= sizeof(Lanes));
    std::size_t n = 0;
    for (WindowPtr child = parent_->firstChild; child; child = child->nextSib) ++n;
    const std::size_t room = n / 2 + 8;
    const std::size_t capacity = (room + n + room + 7) / 8 * 8;
    for (auto *v : {&x1_, &y1_}) v->assign(capacity, kNone1);
    for (auto *v : {&x2_, &y2_}) v->assign(capacity, kNone2);
    windows_.assign(capacity, nullptr);
    Slot s = begin_ = static_cast<Slot>(room);
    for (WindowPtr child = parent_->firstChild; child; child = child->nextSib) place(s++, child);
    end_ = s;
    count_ = n;
}

void SiblingIndex::trim() {
    while (begin_ < end_ && !windows_[begin_]) ++begin_;
    while (end_ > begin_ && !windows_[end_ - 1]) --end_;
}

}  // namespace em8::server::dix
