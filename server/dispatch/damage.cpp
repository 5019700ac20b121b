#include "dispatch/damage.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dispatch/drawing_context.h"
#include "dix/clip_region.h"
#include "em8to24.h"
#include "server.h"

namespace em8::dispatch {
namespace {

bool batching = false;

bool contains(const BoxRec &outer, const BoxRec &inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 &&
           outer.y2 >= inner.y2;
}

bool overlaps(const BoxRec &a, const BoxRec &b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

constexpr size_t kListedBoxes = 64;

// What a flush translates, taken from a screen's record.
struct TakenDamage {
    std::array<BoxRec, kListedBoxes> boxes;
    size_t count = 0;
    server::dix::Region region;
};

// What one screen's frame buffer changed in since its last flush.  Boxes
// go into a fixed list (a request that draws where others already drew,
// the usual case, changes nothing and allocates nothing); when the list is
// full a listed box grows to hold the new one.  Regions of many boxes
// (exposures) are folded into a region of their own.
class ScreenDamage {
public:
    void add(const BoxRec &box) {
        for (size_t i = 0; i < count_; ++i)
            if (contains(boxes_[i], box)) return;
        if (!folded_.empty() && regions::rectIn(&folded_.rec(), &box) == rgnIN) return;
        for (size_t i = 0; i < count_;) {
            if (contains(box, boxes_[i]))
                boxes_[i] = boxes_[--count_];
            else
                ++i;
        }
        if (count_ == boxes_.size()) {
            growClosest(box);
            return;
        }
        boxes_[count_++] = box;
    }
    void add(const RegionRec &region) {
        const auto boxes = regions::boxes(&region);
        if (boxes.size() <= kFewBoxes) {
            for (const BoxRec &b : boxes) add(b);
            return;
        }
        folded_.unite(region);
    }
    bool empty() const { return count_ == 0 && folded_.empty(); }
    // Everything recorded, the record left empty: boxes that lie close
    // together (the usual run of drawing in one place) as the box around
    // them, which translates at most one and a half times their pixels;
    // other boxes as they are, each translated on its own (none of them
    // needs region storage; where they overlap, pixels are translated twice,
    // which changes nothing); what was folded, as a region.
    void take(TakenDamage &out) {
        out.count = 0;
        if (!folded_.empty()) {
            fold();
            std::swap(out.region, folded_);
            return;
        }
        if (count_ == 0) return;
        BoxRec all = boxes_[0];
        long long drawn = 0;
        for (size_t i = 0; i < count_; ++i) {
            all = around(all, boxes_[i]);
            drawn += area(boxes_[i]);
        }
        if (area(all) <= drawn + drawn / 2) {
            out.boxes[0] = all;
            out.count = 1;
        } else {
            std::copy_n(boxes_.begin(), count_, out.boxes.begin());
            out.count = count_;
        }
        count_ = 0;
    }

private:
    static constexpr size_t kFewBoxes = 8;
    static long long area(const BoxRec &b) { return static_cast<long long>(b.x2 - b.x1) * (b.y2 - b.y1); }
    static BoxRec around(const BoxRec &a, const BoxRec &b) {
        return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
    }
    // A full list takes the box into the listed box that grows least by
    // holding it: more pixels are translated, but no region is built.
    void growClosest(const BoxRec &box) {
        size_t best = 0;
        long long least = -1;
        for (size_t i = 0; i < count_; ++i) {
            const long long growth = area(around(boxes_[i], box)) - area(boxes_[i]);
            if (least < 0 || growth < least) best = i, least = growth;
        }
        boxes_[best] = around(boxes_[best], box);
    }
    void fold() {
        if (count_ == 0) return;
        RegionRec listed;
        regions::initFromBoxes(&listed, {boxes_.data(), count_});
        folded_.unite(listed);
        regions::uninit(&listed);
        count_ = 0;
    }
    std::array<BoxRec, kListedBoxes> boxes_{};
    size_t count_ = 0;
    server::dix::Region folded_;
};

std::array<ScreenDamage, MAXSCREENS> damage;

// In sync mode: damage recorded during the request, translated at its end.
bool syncDamage = false;

ScreenDamage *damageOf(ScreenPtr pScreen) {
    if (!pScreen || pScreen->myNum < 0 || pScreen->myNum >= MAXSCREENS) return nullptr;
    return &damage[static_cast<size_t>(pScreen->myNum)];
}

// The box inside the screen; empty when nothing of it is.
BoxRec onScreen(ScreenPtr pScreen, long x1, long y1, long x2, long y2) {
    return server::dix::makeBox(std::max(x1, 0L), std::max(y1, 0L),
                                std::min(x2, long{pScreen->width}),
                                std::min(y2, long{pScreen->height}));
}

// Translates the part of left that the window and its inferiors show, top
// window first, each through its own colormap; what is translated leaves
// left.
void translateShown(WindowPtr pWin, server::dix::Region &left) {
    for (WindowPtr child = pWin->firstChild; child && !left.empty(); child = child->nextSib)
        if (child->viewable) translateShown(child, left);
    if (left.empty() || pWin->drawable.c_class != InputOutput) return;
    if (!overlaps(pWin->borderClip.extents, left.rec().extents)) return;
    server::WithShownArea(pWin, [&](RegionPtr shown) {
        server::dix::Region part(*shown);
        part.intersect(left);
        if (part.empty()) return;
        em8to24SiphonArea(&pWin->drawable, part.ptr());
        // A window that shows all that is left (the usual case) leaves
        // nothing, without a subtraction (which allocates even then).
        if (part.boxes().size() == 1 && contains(part.extents(), left.extents()))
            left = server::dix::Region();
        else
            left.subtract(part);
    });
}

}  // namespace

void setDamageBatching(bool on) {
    if (!on) flushDamage();
    batching = on;
}

bool damageBatching() {
    return batching;
}

TranslationHold::TranslationHold() : held_(batching) {
    if (held_) ++em8to24Defer;
}

TranslationHold::~TranslationHold() {
    if (held_) --em8to24Defer;
    if (syncDamage) flushDamage();
}

namespace {

void record(ScreenPtr pScreen, const BoxRec &box) {
    ScreenDamage *d = damageOf(pScreen);
    if (!d) return;
    const BoxRec b = onScreen(pScreen, box.x1, box.y1, box.x2, box.y2);
    if (b.x1 < b.x2 && b.y1 < b.y2) d->add(b);
}

}  // namespace

void recordScreenDamage(ScreenPtr pScreen, const BoxRec &box) {
    if (batching) record(pScreen, box);
}

void recordScreenDamage(ScreenPtr pScreen, const RegionRec &region) {
    if (!batching) return;
    if (ScreenDamage *d = damageOf(pScreen)) d->add(region);
}

void recordDrawn(const Drawing &d, const DrawnBox &box) {
    if (box.empty() || d.drawable->type != DRAWABLE_WINDOW) return;
    const auto *pWin = reinterpret_cast<WindowPtr>(d.drawable);
    if (!pWin->viewable) return;
    // The module translates a drawing through the colormap of the window
    // drawn on; drawn through its inferiors (IncludeInferiors), what they
    // show is translated again through theirs, at the end of the request.
    const bool throughInferiors = d.gc->subWindowMode == IncludeInferiors && pWin->firstChild;
    if (!batching && !throughInferiors) return;
    syncDamage |= !batching;
    // Inside the clip's extents (the renderer's, set at validation): a
    // request draws nowhere else.
    const auto *priv = static_cast<const cfbPrivGC *>(d.gc->devPrivates[cfbGCPrivateIndex]);
    const BoxRec clip = priv && priv->pCompositeClip
                            ? priv->pCompositeClip->extents
                            : BoxRec{INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX};
    const long x = d.drawable->x, y = d.drawable->y;
    record(d.drawable->pScreen, server::dix::makeBox(std::max(box.x1 + x, long{clip.x1}),
                                                     std::max(box.y1 + y, long{clip.y1}),
                                                     std::min(box.x2 + x, long{clip.x2}),
                                                     std::min(box.y2 + y, long{clip.y2})));
}

void flushDamage() {
    syncDamage = false;
    // Translation is not held here, whoever calls.
    const int held = std::exchange(em8to24Defer, 0);
    for (int n = 0; n < server::ScreenCount() && n < MAXSCREENS; ++n) {
        ScreenDamage &d = damage[static_cast<size_t>(n)];
        if (d.empty()) continue;
        TakenDamage taken;
        d.take(taken);
        ScreenPtr pScreen = server::GetScreen(n);
        if (!pScreen || !pScreen->root) continue;
        for (size_t i = 0; i < taken.count; ++i) {
            server::dix::Region left(taken.boxes[i]);
            translateShown(pScreen->root, left);
        }
        if (!taken.region.empty()) translateShown(pScreen->root, taken.region);
    }
    em8to24Defer = held;
}

void discardDamage() {
    TakenDamage forgotten;
    for (ScreenDamage &d : damage) d.take(forgotten);
}

}  // namespace em8::dispatch
