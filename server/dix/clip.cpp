// Clip computation: whole subtrees top-down, and the walk of a change's
// siblings within the area the change reaches.
#include "dix/clip.h"

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <unordered_set>
#include <utility>

#include "dix/sibling_index.h"
#include "dix/window.h"

namespace em8::server::dix {

WindowSnapshot snapshotOf(WindowPtr pWin) {
    return WindowSnapshot{pWin->drawable.x,     pWin->drawable.y,    pWin->drawable.width,
                          pWin->drawable.height, pWin->borderWidth,   Region(pWin->clipList),
                          Region(pWin->borderClip)};
}

namespace {

bool isLinked(WindowPtr pWin) {
    WindowPtr parent = pWin->parent;
    return parent && (pWin->prevSib || pWin->nextSib || parent->firstChild == pWin);
}

// Mapped InputOutput windows hide what lies below them.
bool hides(WindowPtr pWin) { return pWin->mapped && isInputOutput(pWin); }

// The window's screen position is the one its origin gives, and so is that
// of each of its descendants.
bool placeIsCurrent(WindowPtr pWin) {
    return pWin->drawable.x == clampCoord(long{pWin->parent->drawable.x} + pWin->origin.x) &&
           pWin->drawable.y == clampCoord(long{pWin->parent->drawable.y} + pWin->origin.y);
}

void clearClips(WindowPtr pWin) {
    pWin->realized = pWin->viewable = 0;
    setRecordRegion(pWin->borderClip, Region());
    setRecordRegion(pWin->clipList, Region());
}

}  // namespace

// The computations of one step; remembers (when given an update) every
// window before it changes.
class ClipUpdate::Walk {
public:
    explicit Walk(ClipUpdate *update) : update_(update) {}

    // available: what the parent shows of its inside less the mapped
    // InputOutput siblings above (screen coordinates).
    void subtree(WindowPtr pWin, const RegionRec &available, bool parentRealized) {
        remember(pWin);
        computeGeometry(pWin);
        const bool realized = parentRealized && pWin->mapped;
        if (!realized) {
            clearClips(pWin);
        } else {
            pWin->realized = pWin->viewable = 1;
            intersectInto(pWin->borderClip, pWin->borderSize, available);
            intersectInto(pWin->clipList, pWin->winSize, pWin->borderClip);
        }
        // The clipList, what the inside shows, less each child in turn: what
        // the next child can show.
        for (WindowPtr child = pWin->firstChild; child; child = child->nextSib) {
            // Hidden before and after, where it was: nothing to do below.
            if (update_ && !child->realized && !(realized && child->mapped) && placeIsCurrent(child)) continue;
            subtree(child, pWin->clipList, realized);
            if (hides(child) && regions::notEmpty(&pWin->clipList))
                subtractFrom(pWin->clipList, child->borderSize);
        }
    }

    // Recomputes parent's children within area, where parent showed oldShown
    // of its inside before the step and shows newShown now.  changes: the
    // step's changed children of this parent (empty below the top, where
    // the two differ from the start).
    //
    // An unchanged child showed its borderClip within area before the
    // step, so the old side needs no region of its own: only how many of
    // oldShown's pixels are left for the unchanged children the walk has
    // not passed yet, to know when to stop (what the changed children
    // showed is known at once).  Above the first change
    // the two sides agree and no child is recomputed.
    // part: the parent's record of an in-area change, when it has one.
    void children(WindowPtr parent, const Region &area, const Region &oldShown, Region newShown,
                  std::span<Change> changes, std::optional<std::size_t> part) {
        ChangeIndex index(changes);
        // (The root's clipList can hold thousands of boxes: counted by
        // halving to the first band within area.)
        const long long parentShowed = parent->realized ? pixelsWithin(parent->clipList, area.rec()) : 0;
        // What the changed children showed is counted at once, so that the
        // walk ends where the unchanged ones that showed anything are
        // passed; but InputOnly children (which cover nothing) below there
        // may still lose what a changed one showed: then each is counted
        // where its old place is passed.  So is what the parent itself
        // showed, which no InputOutput child did: without InputOnly
        // children it is left out from the start, or a walk over an area
        // where the parent shows would pass every sibling to the bottom.
        const bool inputOnlyChildren = hasInputOnlyChildren(parent);
        const bool countedAtOnce = !changes.empty() && !inputOnlyChildren;
        long long oldLeft = pixelCount(oldShown.rec()) - (inputOnlyChildren ? 0 : parentShowed);
        const auto oldShowing = [&](const Change &c) {
            return c.hid ? pixelsWithin(c.oldBorderClip.rec(), area.rec()) : 0;
        };
        if (countedAtOnce)
            for (const Change &c : changes)
                if (c.oldParent == parent) oldLeft -= oldShowing(c);
        bool sameSides = !changes.empty();
        bool newEmpty = newShown.empty();
        const BoxRec &box = area.extents();
        // Most siblings lie elsewhere: passed eight at a time by the
        // parent's index of their boxes.
        index.startVisits(parent, box);
        for (WindowPtr child = index.nextToVisit(); child && !(oldLeft == 0 && newEmpty); child = index.nextToVisit()) {
            const bool marked = index.marked(child);
            const BoxRec &b = child->borderSize.extents;
            if (marked) {
                for (const Change *c : index.leftFrom(child)) {
                    sameSides = false;
                    if (!countedAtOnce) oldLeft -= oldShowing(*c);
                }
            }
            if (Change *c = marked ? index.find(child) : nullptr) {
                sameSides = false;
                if (!countedAtOnce && c->oldParent == parent && c->oldNext == child->nextSib) oldLeft -= oldShowing(*c);
                c->reached = true;
                subtree(child, newShown.rec(), parent->realized);
                if (hides(child) && !newEmpty) newEmpty = newShown.subtract(child->borderSize).empty();
                continue;
            }
            if (!child->mapped || !overlaps(b, box)) continue;  // no clip lists, or nothing within area
            // Once the old side is covered, nothing below showed there.
            const long long oldPixels = oldLeft > 0 ? pixelsWithin(child->borderClip, area.rec()) : 0;
            if (sameSides) {
                if (oldPixels == 0 || !isInputOutput(child)) continue;
                oldLeft -= oldPixels;
                newEmpty = newShown.subtract(child->borderSize).empty();
                continue;
            }
            Region newPart = newEmpty ? Region() : partWithin(child->borderSize, newShown.rec());
            const bool hadPart = oldPixels > 0, hasPart = !newPart.empty();
            if (isInputOutput(child)) {
                oldLeft -= oldPixels;
                if (hasPart) newEmpty = newShown.subtract(child->borderSize).empty();
            }
            if (!hasPart) {
                if (hadPart) lose(child, area);
                continue;
            }
            Region oldPart = hadPart ? partWithin(child->borderClip, area.rec()) : Region();
            if (!hadPart || pixelCount(newPart.rec()) != oldPixels || !sameArea(oldPart.rec(), newPart.rec()))
                reclip(child, area, std::move(oldPart), std::move(newPart));
        }
        if (!parent->realized) return;
        // The parent's clipList within area: before (it has not changed
        // yet) and after (what no child covers now).
        // (The root's clipList is left alone where it showed nothing and
        // shows nothing.)
        const bool showed = parentShowed > 0;
        if (part) {
            ClipUpdate::Part &p = update_->touched_[*part].part;
            if (showed) p.oldClip = Region::intersection(parent->clipList, area.rec());
            p.newClip = newShown;
        }
        if (showed) subtractFrom(parent->clipList, area.rec());
        if (!newShown.empty()) regions::unite(&parent->clipList, &parent->clipList, &newShown.rec());
    }

private:
    // The step's changes by window; a list for the usual one or two.
    class ChangeIndex {
    public:
        explicit ChangeIndex(std::span<Change> changes) : changes_(changes) {
            for (Change &c : changes) {
                if (changes.size() > 8) byWindow_.emplace(c.win, &c);
                marks_.push_back(c.win);
                // Changes whose old place is elsewhere (restacked or gone)
                // are passed on the way down.
                const bool samePlace = isLinked(c.win) && c.win->parent == c.oldParent && c.win->nextSib == c.oldNext;
                if (c.oldParent && !samePlace) {
                    elsewhere_.push_back(&c);
                    if (c.oldNext) marks_.push_back(c.oldNext);
                }
            }
            if (marks_.size() > 8) markSet_.insert(marks_.begin(), marks_.end());
            if (marks_.size() <= 2) {
                for (std::size_t i = 0; i < marks_.size(); ++i) few_[i] = marks_[i];
                marks_.clear();
            }
        }
        // A window the walk must look at whatever its place: a change, or
        // the one below a change's old place.  Asked of every sibling
        // passed: the usual one or two are compared inline.
        bool marked(WindowPtr pWin) const {
            if (pWin == few_[0] || pWin == few_[1]) return true;
            if (marks_.empty()) return false;
            if (!markSet_.empty()) return markSet_.count(pWin) != 0;
            for (WindowPtr m : marks_)
                if (m == pWin) return true;
            return false;
        }
        // From the top of parent's children: each one that is marked, or
        // mapped with a border box meeting box, in stacking order.
        void startVisits(WindowPtr parent, const BoxRec &box) {
            siblings_ = SiblingIndex::of(parent);
            markSlots_.clear();
            nextMark_ = 0;
            if (!siblings_) return;
            search_.emplace(*siblings_, box);
            from_ = siblings_->begin();
            const auto markAt = [this](WindowPtr m) {
                if (const std::optional<SiblingIndex::Slot> s = m ? siblings_->slotOf(m) : std::nullopt)
                    markSlots_.push_back(*s);
            };
            for (WindowPtr m : few_) markAt(m);
            for (WindowPtr m : marks_) markAt(m);
            std::sort(markSlots_.begin(), markSlots_.end());
            markSlots_.erase(std::unique(markSlots_.begin(), markSlots_.end()), markSlots_.end());
        }
        // (Inlined into the walk: called for every sibling it visits.)
        [[gnu::always_inline]] WindowPtr nextToVisit() {
            if (!siblings_) return nullptr;
            for (;;) {
                const bool markLeft = nextMark_ < markSlots_.size();
                const SiblingIndex::Slot limit = markLeft ? markSlots_[nextMark_] : siblings_->end();
                const SiblingIndex::Slot s = search_->next(from_, limit);
                if (s >= siblings_->end()) return nullptr;
                from_ = s + 1;
                WindowPtr w = siblings_->at(s);
                if (markLeft && s == limit) {
                    ++nextMark_;
                    return w;
                }
                if (w->mapped) return w;
            }
        }
        Change *find(WindowPtr pWin) {
            if (changes_.size() > 8) {
                auto it = byWindow_.find(pWin);
                return it == byWindow_.end() ? nullptr : it->second;
            }
            for (Change &c : changes_)
                if (c.win == pWin) return &c;
            return nullptr;
        }
        // The changes that left their place just above child (below it
        // the two sides differ); usually none.
        std::span<Change *const> leftFrom(WindowPtr child) {
            left_.clear();
            for (Change *c : elsewhere_)
                if (c->oldNext == child) left_.push_back(c);
            return left_;
        }

    private:
        // The lists' usual few entries live here, not on the heap (one
        // walk a change, and one a sibling with children reclipped).
        std::byte inPlace_[256];
        std::pmr::monotonic_buffer_resource arena_{inPlace_, sizeof inPlace_};
        std::pmr::vector<Change *> elsewhere_{&arena_}, left_{&arena_};
        std::pmr::vector<WindowPtr> marks_{&arena_};  // when more than two
        WindowPtr few_[2] = {nullptr, nullptr};
        std::unordered_set<WindowPtr> markSet_;
        const SiblingIndex *siblings_ = nullptr;
        std::optional<SiblingIndex::Search> search_;
        SiblingIndex::Slot from_ = 0;
        std::pmr::vector<SiblingIndex::Slot> markSlots_{&arena_};
        std::size_t nextMark_ = 0;
        std::span<Change> changes_;
        std::unordered_map<WindowPtr, Change *> byWindow_;
    };

    // An unchanged window whose visible part within area goes from oldPart
    // to newPart: its borderClip there, then its children.
    void reclip(WindowPtr pWin, const Region &area, Region oldPart, Region newPart) {
        const std::optional<std::size_t> part = rememberPart(pWin);  // before anything changes
        if (!oldPart.empty()) subtractFrom(pWin->borderClip, area.rec());
        if (!newPart.empty()) regions::uniteBands(&pWin->borderClip, &pWin->borderClip, &newPart.rec());
        Region oldInside = oldPart.empty() ? Region() : Region::intersection(pWin->winSize, oldPart.rec());
        Region newInside = newPart.empty() ? Region() : Region::intersection(pWin->winSize, newPart.rec());
        if (part) {
            ClipUpdate::Part &p = update_->touched_[*part].part;
            p.oldBorder = std::move(oldPart);
            p.newBorder = std::move(newPart);
        }
        if (pWin->firstChild) {
            children(pWin, Region::intersection(area.rec(), pWin->borderSize), oldInside, std::move(newInside), {},
                     part);
            return;
        }
        // No children: the clipList is the inside of the borderClip.
        intersectInto(pWin->clipList, pWin->winSize, pWin->borderClip);
        if (part) {
            ClipUpdate::Part &p = update_->touched_[*part].part;
            p.oldClip = std::move(oldInside);
            p.newClip = std::move(newInside);
        }
    }

    // An unchanged window that showed something within area and shows
    // nothing there now, nor do its descendants: each loses area.
    void lose(WindowPtr pWin, const Region &area) {
        const std::optional<std::size_t> part = rememberPart(pWin);  // before anything changes
        bool clipLost = false;
        if (!pWin->firstChild && !area.rec().data) {
            // Without children the clipList is the inside of the borderClip:
            // taken from it in the same pass, cheaper than cutting it again.
            regions::subtractBoxKeepingInside(&pWin->borderClip, area.extents(), &pWin->clipList,
                                              pWin->winSize.extents, &clipLost);
        } else {
            clipLost = meetsWithin(pWin->clipList, area.rec());
            subtractFrom(pWin->borderClip, area.rec());
            if (clipLost && !pWin->firstChild) intersectInto(pWin->clipList, pWin->winSize, pWin->borderClip);
            else if (clipLost) subtractFrom(pWin->clipList, area.rec());
        }
        if (part) {
            ClipUpdate::Part &p = update_->touched_[*part].part;
            p.onlyLost = true;
            p.clipLost = clipLost;
        }
        for (WindowPtr child = pWin->firstChild; child; child = child->nextSib)
            if (child->mapped && meetsWithin(child->borderClip, area.rec())) lose(child, area);
    }

    void remember(WindowPtr pWin) {
        if (update_) update_->remember(pWin);
    }
    std::optional<std::size_t> rememberPart(WindowPtr pWin) {
        return update_ ? update_->rememberPart(pWin) : std::nullopt;
    }

    ClipUpdate *update_;
};

void recomputeClips(WindowPtr root) {
    ScreenPtr pScreen = root->drawable.pScreen;
    ClipUpdate::Walk(nullptr).subtree(root, Region(makeBox(0, 0, pScreen->width, pScreen->height)).rec(), true);
}

namespace {

// The records of the last update, cleared, for the next one: a change
// reaches a few dozen windows, and the records are large.
std::vector<ClipUpdate::Touched> &spareTouched() {
    thread_local std::vector<ClipUpdate::Touched> spare;
    return spare;
}

}  // namespace

ClipUpdate::ClipUpdate(bool steps) : wholeSnapshots_(steps) {
    touched_.swap(spareTouched());
    // Room for what a change usually reaches, at once.
    if (touched_.capacity() < 32) touched_.reserve(32);
}

ClipUpdate::~ClipUpdate() {
    touched_.clear();
    if (touched_.capacity() > spareTouched().capacity()) touched_.swap(spareTouched());
}

void ClipUpdate::changing(WindowPtr pWin) {
    if (!pWin) return;
    for (const Change &c : changes_)
        if (c.win == pWin) return;
    const bool linked = isLinked(pWin);
    changes_.push_back(Change{pWin, linked ? pWin->parent : nullptr, linked ? pWin->nextSib : nullptr,
                              Region(pWin->borderSize), Region(pWin->borderClip), linked && pWin->mapped,
                              linked && hides(pWin)});
    if (!indexOf(pWin)) early_.try_emplace(pWin, snapshotOf(pWin));
}

void ClipUpdate::recompute() {
    std::vector<Change> changes = std::exchange(changes_, {});
    WindowPtr parent = nullptr;
    bool oneParent = true;
    for (const Change &c : changes) {
        for (WindowPtr p : {c.oldParent, isLinked(c.win) ? c.win->parent : nullptr}) {
            if (!p) continue;
            if (!parent) parent = p;
            oneParent = oneParent && p == parent;
        }
    }
    if (!parent) return;  // nothing was or is in a tree
    if (!oneParent) return recomputeAll(parent->drawable.pScreen->root);

    // The area the step reaches: where its windows were and are.
    Region area;
    for (const Change &c : changes) {
        if (c.wasMapped) area.unite(c.oldBorderSize);
        if (!isLinked(c.win)) continue;
        computeGeometry(c.win);
        if (c.win->mapped) area.unite(c.win->borderSize);
    }
    Region shown(parent->winSize);
    shown.intersect(parent->borderClip).intersect(area);
    Walk walk(this);
    walk.children(parent, area, shown, shown, changes, rememberPart(parent));
    // Those the walk did not reach are hidden there: nothing to show.
    for (const Change &c : changes)
        if (isLinked(c.win) && !c.reached) walk.subtree(c.win, Region().rec(), parent->realized);
}

void ClipUpdate::recomputeAll(WindowPtr root) {
    ScreenPtr pScreen = root->drawable.pScreen;
    Walk(this).subtree(root, Region(makeBox(0, 0, pScreen->width, pScreen->height)).rec(), true);
}

// Within one step each window is reached once, so windows are looked up
// only across steps and for before(): the index is brought up to date then.
std::optional<std::size_t> ClipUpdate::indexOf(WindowPtr pWin) const {
    for (; indexed_ < touched_.size(); ++indexed_) index_.emplace(touched_[indexed_].win, indexed_);
    if (auto it = index_.find(pWin); it != index_.end()) return it->second;
    return std::nullopt;
}

void ClipUpdate::remember(WindowPtr pWin) {
    if (wholeSnapshots_ && indexOf(pWin)) return;
    auto early = early_.find(pWin);
    WindowSnapshot before = early != early_.end() ? std::move(early->second) : snapshotOf(pWin);
    if (early != early_.end()) early_.erase(early);
    touch(Touched{pWin, std::move(before), {}});
}

void ClipUpdate::touch(Touched t) { touched_.push_back(std::move(t)); }

std::optional<std::size_t> ClipUpdate::rememberPart(WindowPtr pWin) {
    if (wholeSnapshots_) {
        remember(pWin);
        return std::nullopt;
    }
    touched_.emplace_back().win = pWin;  // in place: the records are large
    return touched_.size() - 1;
}

const WindowSnapshot *ClipUpdate::before(WindowPtr pWin) const {
    if (const std::optional<std::size_t> i = indexOf(pWin))
        return touched_[*i].before ? &*touched_[*i].before : nullptr;
    if (auto it = early_.find(pWin); it != early_.end()) return &it->second;
    return nullptr;
}

}  // namespace em8::server::dix
