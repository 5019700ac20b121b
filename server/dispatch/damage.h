// Damage batching: while a request is dispatched, translation onto the
// 24-bit target is held back (the module's deferral counter) and the parts
// of the screen that the request changed are recorded; before the target
// is looked at (a frame on the desktop, a screen shot, the end of a
// dispatch cycle when headless) flushDamage() translates each recorded part
// once, through the colormap of the window that shows it.  In sync mode
// (Xem8 -sync) nothing is held: the module translates every drawing as it
// is made, through the colormap of the window drawn on; only what a
// drawing through inferiors (IncludeInferiors) made of windows with other
// colormaps is recorded, and translated again at the end of the request.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/services.h"

namespace em8::dispatch {

struct Drawing;

// Off by default (the module alone); Xem8 turns it on unless -sync.
void setDamageBatching(bool on);
bool damageBatching();

// Held while one request is dispatched: the module's translation steps
// only count what they skip.  Does nothing in sync mode.
class TranslationHold {
public:
    TranslationHold();
    ~TranslationHold();
    TranslationHold(const TranslationHold &) = delete;
    TranslationHold &operator=(const TranslationHold &) = delete;

private:
    bool held_;
};

// The frame buffer of the screen changed inside the box / region (screen
// coordinates).  Nothing is recorded in sync mode.
void recordScreenDamage(ScreenPtr pScreen, const BoxRec &box);
void recordScreenDamage(ScreenPtr pScreen, const RegionRec &region);

// A drawing request changed at most the box (drawable coordinates, x2 and
// y2 exclusive) of its drawable: recorded inside the GC's composite clip
// when the drawable is a viewable window (in sync mode, only when drawn
// through its inferiors).  Coordinates are long so that a box grown
// by a line width cannot wrap.
struct DrawnBox {
    long x1, y1, x2, y2;
    // The smallest box holding both; an empty box holds nothing.  Inline:
    // a request of many small records calls it for each.
    void include(long bx1, long by1, long bx2, long by2) {
        if (bx1 >= bx2 || by1 >= by2) return;
        if (empty()) {
            *this = {bx1, by1, bx2, by2};
            return;
        }
        x1 = std::min(x1, bx1), y1 = std::min(y1, by1), x2 = std::max(x2, bx2), y2 = std::max(y2, by2);
    }
    bool empty() const { return x1 >= x2 || y1 >= y2; }
    void grow(long by) { x1 -= by, y1 -= by, x2 += by, y2 += by; }
};
inline constexpr DrawnBox kNothingDrawn{0, 0, 0, 0};
void recordDrawn(const Drawing &d, const DrawnBox &box);

// Translates every screen's recorded damage onto its target and forgets it.
void flushDamage();
// Forgets the damage without translating (the screens are going).
void discardDamage();

}  // namespace em8::dispatch
